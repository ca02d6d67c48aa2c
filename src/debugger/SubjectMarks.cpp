/*
 * Registers with its text box as a mark source for its lifetime; set replaces the marks and
 * repaints, and marksIn appends those overlapping a range.
 */
#include "SubjectMarks.h"

#include "textbox/TextEditor.h"

namespace rw {

SubjectMarks::SubjectMarks(TextEditor *box) : m_box(box) {
    box->addMarkSource(this);
}

SubjectMarks::~SubjectMarks() {
    if (m_box)
        m_box->removeMarkSource(this);
}

void SubjectMarks::set(std::vector<Mark> marks) {
    m_marks = std::move(marks);
    if (m_box)
        m_box->viewport()->update();
}

void SubjectMarks::marksIn(qsizetype from, qsizetype to, std::vector<Mark> &marks) const {
    // A handful of marks: no index is worth keeping.
    for (const Mark &mark : m_marks) {
        // Both ends are inclusive: a mark touching from or to counts.
        if (mark.to >= from && mark.from <= to)
            marks.push_back(mark);
    }
}

} // namespace rw
