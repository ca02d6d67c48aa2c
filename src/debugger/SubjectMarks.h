#pragma once

#include "textbox/MarkSource.h"

#include <QPointer>

#include <vector>

namespace rw {

class TextEditor;

// The debugger's marks in its subject view (the attempt so far, where the engine stands, where the attempt
// failed, the position breakpoints), painted beneath the text as the live highlight's are. Positions are
// the box's.
class SubjectMarks final : public MarkSource {
public:
    explicit SubjectMarks(TextEditor *box);
    ~SubjectMarks() override;
    SubjectMarks(const SubjectMarks &) = delete;
    SubjectMarks &operator=(const SubjectMarks &) = delete;

    // Replaces the marks (in paint order) and repaints.
    void set(std::vector<Mark> marks);
    const std::vector<Mark> &marks() const { return m_marks; }

    void marksIn(qsizetype from, qsizetype to, std::vector<Mark> &marks) const override;

private:
    QPointer<TextEditor> m_box;
    std::vector<Mark> m_marks;
};

} // namespace rw
