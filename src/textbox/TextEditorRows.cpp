// The text box's rows and scrolling: which row is at the top and how far into it the view starts, the
// scroll bar (counting rows in a short text, pieces in a long one), and where positions are in the view
// and which position is at a point.
#include "TextEditor.h"

#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace rw {

namespace {
// Up to this many pieces the scroll bar counts rows rather than pieces.
constexpr qsizetype kRowScrollingPieces = 4;
} // namespace

qreal TextEditor::layoutWidth() const {
    return std::max<qreal>(1, viewport()->width() - 2 * kMargin);
}

void TextEditor::keepTopInPiece() {
    // Laid out again (other marks, a preedit, an edit), the top piece may have fewer rows than before.
    const int rows = m_layout.piece(m_top.unit).layout->lineCount();
    if (m_top.line >= rows) {
        m_top.line = std::max(0, rows - 1);
        m_topOffset = 0;
    }
    m_topOffset = std::min(m_topOffset, m_layout.rowHeight(m_top) - 1);
    m_topOffset = std::max<qreal>(0, m_topOffset);
}

// The top row that shows the last row at the bottom of the view.
TextEditor::Row TextEditor::endTop() const {
    return topShowingAtBottom(m_layout.lastRow(), 0.5);
}

void TextEditor::setTop(Row row, qreal offset) {
    const Row end = endTop();
    if (end < row || (end == row && offset > 0)) {
        row = end;
        offset = 0;
    }
    if (row == m_top && offset == m_topOffset)
        return;
    m_top = row;
    m_topOffset = offset;
    m_settingScrollBar = true;
    verticalScrollBar()->setValue(scrollValue(row));
    m_settingScrollBar = false;
    viewport()->update();
    emit viewChanged();
}

void TextEditor::scrollByPixels(qreal dy) {
    Row row = m_top;
    qreal offset = m_topOffset + dy;
    while (offset < 0) {
        const Row above = m_layout.previousRow(row);
        if (above == row) {
            offset = 0;
            break;
        }
        row = above;
        offset += m_layout.rowHeight(row);
    }
    while (offset > 0 && offset >= m_layout.rowHeight(row)) {
        const Row below = m_layout.nextRow(row);
        if (below == row) {
            offset = 0;
            break;
        }
        offset -= m_layout.rowHeight(row);
        row = below;
    }
    setTop(row, offset);
}

bool TextEditor::rowScrolling() const {
    // A short text (one wrapped line taller than the view, say) scrolls by rows: its few pieces are laid
    // out anyway. A long one scrolls by pieces, so that nothing off screen is laid out to count rows.
    return m_layout.unitCount() <= kRowScrollingPieces;
}

int TextEditor::scrollValue(Row row) const {
    if (!rowScrolling())
        return int(std::min<qsizetype>(row.unit, INT_MAX));
    int value = row.line;
    for (qsizetype unit = 0; unit < row.unit; ++unit)
        value += m_layout.piece(unit).layout->lineCount();
    return value;
}

TextEditor::Row TextEditor::rowAtScrollValue(int value) const {
    if (!rowScrolling())
        return {value, 0};
    for (qsizetype unit = 0; unit < m_layout.unitCount(); ++unit) {
        const int rows = std::max(1, m_layout.piece(unit).layout->lineCount());
        if (value < rows)
            return {unit, value};
        value -= rows;
    }
    return endTop();
}

void TextEditor::scrollRows(qsizetype rows) {
    Row row = m_top;
    for (; rows > 0; --rows)
        row = m_layout.nextRow(row);
    for (; rows < 0; ++rows)
        row = m_layout.previousRow(row);
    setTop(row);
}

void TextEditor::updateScrollBar() {
    QScrollBar *bar = verticalScrollBar();
    m_settingScrollBar = true;
    const Row end = endTop();
    bar->setRange(0, rowScrolling() ? scrollValue(end) : int(std::min<qsizetype>(end.unit, INT_MAX)));
    const QFontMetricsF metrics(font());
    bar->setPageStep(std::max(1, int((viewport()->height() - 2 * kMargin) / metrics.lineSpacing())));
    bar->setValue(scrollValue(m_top));
    m_settingScrollBar = false;
    if (end < m_top || (end == m_top && m_topOffset > 0))
        setTop(end);
}

qsizetype TextEditor::rowsPerPage() const {
    const QFontMetricsF metrics(font());
    return std::max<qsizetype>(1,
                               qsizetype((viewport()->height() - 2 * kMargin) / metrics.lineSpacing()) - 1);
}

void TextEditor::scrollContentsBy(int, int) {
    if (m_settingScrollBar)
        return;
    m_top = rowAtScrollValue(verticalScrollBar()->value());
    m_topOffset = 0;
    viewport()->update();
    emit viewChanged();
}

std::pair<qsizetype, qsizetype> TextEditor::visibleRange() const {
    qsizetype first = -1, last = 0;
    const qreal bottom = viewport()->height() - kMargin;
    walkView([&](const PieceLayout::RowView &row) {
        if (first < 0)
            first = last = row.start();
        if (row.y >= bottom)
            return false;
        last = row.end();
        return true;
    });
    return {std::max<qsizetype>(first, 0), last};
}

qsizetype TextEditor::positionAt(const QPoint &point) const {
    const qreal x = point.x() - kMargin;
    if (point.y() < kMargin)
        return m_layout.positionInRow(m_top, x);
    // A point below the view (a drag going on down) finds the rows just below it too.
    Row last = m_top;
    const qreal bottom = std::clamp<qreal>(point.y() + 1, viewport()->height(), 2 * viewport()->height());
    m_layout.walk(m_top, kMargin - m_topOffset, bottom, [&](const PieceLayout::RowView &row) {
        last = row.row;
        return point.y() >= row.y + row.line.height();
    });
    return m_layout.positionInRow(last, x);
}

QRect TextEditor::cursorRect(qsizetype position) const {
    position = std::clamp<qsizetype>(position, 0, size());
    const Row row = m_layout.rowOf(position);
    if (row < m_top)
        return {};
    // Partly in view still counts.
    std::optional<QRect> rect;
    walkView([&](const PieceLayout::RowView &r) {
        if (r.row < row)
            return true;
        if (r.row == row) {
            const int caret =
                position == cursorPosition() ? m_control.preeditCaret() : int(m_control.preedit().size());
            const qreal x = m_layout.cursorX(row, position, caret) + kMargin;
            rect = QRect(int(x), int(r.y), 1, int(r.line.height() + 0.5));
        }
        return false;
    });
    return rect.value_or(QRect());
}

qreal TextEditor::caretX(qsizetype position) const {
    return m_layout.cursorX(m_layout.rowOf(position), position) + kMargin;
}

void TextEditor::scrollToTop(qsizetype position) {
    setTop(m_layout.rowOf(std::clamp<qsizetype>(position, 0, size())));
}

} // namespace rw
