// The text box's mouse: pressing puts the caret down or readies a drag of the selection, dragging
// selects (by characters, or by words after a double click, by lines after a triple one) and scrolls the
// view when held past its edge, the middle button pastes the selection clipboard.
#include "TextControl.h"

#include "CursorMotion.h"
#include "TextEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>

#include <algorithm>

namespace rw {

void TextControl::mousePressEvent(QMouseEvent *e) {
    m_mightStartDrag = false;
    if (e->button() != Qt::LeftButton) {
        if (e->button() == Qt::MiddleButton && !m_readOnly && QGuiApplication::clipboard()->supportsSelection()) {
            moveCursor(m_editor->positionAt(e->position().toPoint()), false);
            replaceSelection(QGuiApplication::clipboard()->text(QClipboard::Selection));
        }
        return;
    }
    m_pressPoint = m_dragPoint = e->position().toPoint();
    // While the button is down the mouse selects; also after a press on the selection, should a double
    // click come of it.
    m_selecting = true;
    // A third click soon after a double click and near it selects the caret's line (the clicked word's),
    // its break included.
    if (m_tripleClick.isActive() &&
        (m_pressPoint - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        m_tripleClick.stop();
        const qsizetype line = store().lineAt(m_cursor);
        const qsizetype start = store().lineStart(line);
        const qsizetype end = std::min(store().size(), start + store().lineLength(line) + 1);
        setSelection(start, end);
        m_clickedLine = {start, end};
        return;
    }
    const qsizetype at = m_editor->positionAt(m_pressPoint);
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    // Pressed on the selection: it stays, to be dragged away, until the mouse comes up.
    if (!shift && hasSelection() && at >= selectionStart() && at <= selectionEnd()) {
        m_mightStartDrag = true;
        return;
    }
    // Shift+press extends as a drag does; a press without puts the caret down and ends the selecting by
    // words or lines.
    if (shift) {
        selectTo(at, m_pressPoint.x());
        return;
    }
    m_clickedWord = m_clickedLine = {};
    moveCursor(at, false);
}

void TextControl::mouseMoveEvent(QMouseEvent *e) {
    if (!(e->buttons() & Qt::LeftButton))
        return;
    if (m_mightStartDrag) {
        if ((e->position().toPoint() - m_pressPoint).manhattanLength() > QApplication::startDragDistance()) {
            m_selecting = false;
            m_editor->startDrag();
        }
        return;
    }
    if (!m_selecting)
        return;
    m_dragPoint = e->position().toPoint();
    if (m_dragPoint.y() < 0 || m_dragPoint.y() > m_editor->viewport()->height()) {
        if (!m_dragScroll.isActive())
            m_dragScroll.start(50, this);
        return;
    }
    m_dragScroll.stop();
    selectTo(m_editor->positionAt(m_dragPoint), m_dragPoint.x());
}

void TextControl::selectTo(qsizetype position, qreal x) {
    const std::optional<Caret> to = !m_clickedLine.empty()   ? linesTo(position)
                                    : !m_clickedWord.empty() ? wordsTo(position, x)
                                                             : Caret{position, m_anchor};
    if (to && (to->position != m_cursor || to->anchor != m_anchor))
        setSelection(to->anchor, to->position);
}

// As QPlainTextEdit extends a double click's word: the word reached is taken whole, and only while the
// mouse is over it, to its edge nearer the mouse; between it and the clicked word the selection stays.
std::optional<Caret> TextControl::wordsTo(qsizetype position, qreal x) const {
    const auto [clickedStart, clickedEnd] = m_clickedWord;
    if (m_clickedWord.contains(position))
        return Caret{clickedEnd, clickedStart};
    const qsizetype line = store().lineAt(position);
    const qsizetype lineStart = store().lineStart(line);
    const auto word = lineMotion(line).wordReached(position - lineStart);
    if (!word)
        return std::nullopt;
    const qsizetype start = lineStart + word->first, end = lineStart + word->second;
    if (layout().rowOf(start) != layout().rowOf(end))
        return std::nullopt;
    const qreal startX = m_editor->caretX(start), endX = m_editor->caretX(end);
    if (x < startX || x > endX)
        return std::nullopt;
    // Going back, the selection runs from the clicked word's end, so that word stays selected.
    return Caret{x - startX < endX - x ? start : end, position < clickedStart ? clickedEnd : clickedStart};
}

// After a triple click: from the clicked line's far end to the start of the line reached, or to the end of
// it (its break included) going on.
Caret TextControl::linesTo(qsizetype position) const {
    const auto [clickedStart, clickedEnd] = m_clickedLine;
    if (m_clickedLine.contains(position))
        return {clickedEnd, clickedStart};
    const qsizetype line = store().lineAt(position);
    const qsizetype start = store().lineStart(line);
    if (position < clickedStart)
        return {start, clickedEnd};
    return {std::min(store().size(), start + store().lineLength(line) + 1), clickedStart};
}

void TextControl::timerEvent(QTimerEvent *event) {
    if (event->timerId() == m_tripleClick.timerId()) {
        m_tripleClick.stop();
        return;
    }
    if (event->timerId() != m_dragScroll.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // The mouse held above or below the view while selecting: the view scrolls and the selection
    // follows.
    if (!m_selecting) {
        m_dragScroll.stop();
        return;
    }
    if (m_dragPoint.y() < 0)
        m_editor->scrollRows(-1);
    else if (m_dragPoint.y() > m_editor->viewport()->height())
        m_editor->scrollRows(1);
    else
        return;
    selectTo(m_editor->positionAt(m_dragPoint), m_dragPoint.x());
}

void TextControl::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    // Pressed on the selection, and the mouse comes up here (no drag, or one dropped nowhere): the caret
    // goes where it came up.
    if (m_mightStartDrag) {
        m_mightStartDrag = false;
        moveCursor(m_editor->positionAt(e->position().toPoint()), false);
    }
    m_selecting = false;
    m_dragScroll.stop();
}

void TextControl::mouseDoubleClickEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    m_mightStartDrag = false;
    const auto [start, end] = wordAt(m_editor->positionAt(e->position().toPoint()));
    setSelection(start, end);
    m_clickedWord = {start, end};
    m_tripleClickPoint = e->position().toPoint();
    m_tripleClick.start(QApplication::doubleClickInterval(), this);
}

} // namespace rw
