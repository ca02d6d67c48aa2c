// The results list's painting: the cells of the rows in view, each drawn once, the grid between them,
// and the hovered cell that painting marks.
#include "ResultsView.h"

#include <QBitArray>
#include <QHeaderView>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace rw {

// Builds the cell's style state from the view: selection, hover, enabled state and focus. The
// style then draws the row background before the delegate paints over it.
void ResultsView::drawCell(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const {
    QStyleOptionViewItem opt = option;
    if (selectionModel() && selectionModel()->isSelected(index))
        opt.state |= QStyle::State_Selected;
    if (index == m_hover)
        opt.state |= QStyle::State_MouseOver;
    // Only an enabled view can show a single cell as disabled. A disabled view leaves the option's
    // state and colour group as they are.
    if (option.state & QStyle::State_Enabled) {
        const bool enabled = model()->flags(index) & Qt::ItemIsEnabled;
        if (!enabled)
            opt.state &= ~QStyle::State_Enabled;
        opt.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
    }
    // The focus frame shows only while the view or its viewport has focus.
    if (index == currentIndex() && (hasFocus() || viewport()->hasFocus()))
        opt.state |= QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, painter, this);
    itemDelegateForIndex(index)->paint(painter, opt, index);
}

void ResultsView::paintEvent(QPaintEvent *event) {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int grid = m_showGrid ? 1 : 0;
    const QColor gridColor = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const QPen gridPen(gridColor, 1, Qt::SolidLine);
    const bool alternate = alternatingRowColors();
    const bool rtl = isRightToLeft();

    QPainter painter(viewport());
    const int rows = rowCount();
    const int columns = m_header->count();
    if (rows == 0 || columns == 0)
        return;

    // lastX and lastY are the last viewport pixels that hold cells. Dirty rects are cut to them,
    // so the space past the last column and below the last row stays blank.
    const int lastX = m_header->length() - m_header->offset() - (rtl ? 0 : 1);
    const qint64 lastY = contentHeight() - m_verticalOffset - 1;

    // A cell is drawn once even where the parts of the region overlap it.
    const int firstRow = std::max(rowAt(0), 0);
    int lastRow = rowAt(viewport()->height());
    if (lastRow == -1)
        lastRow = rows - 1;
    int firstColumn = m_header->visualIndexAt(0);
    int lastColumn = m_header->visualIndexAt(m_header->width());
    if (rtl)
        std::swap(firstColumn, lastColumn);
    if (firstColumn == -1)
        firstColumn = 0;
    if (lastColumn == -1)
        lastColumn = columns - 1;
    const int columnsDrawn = lastColumn - firstColumn + 1;
    // One bit per cell of the visible span, row by row. Example: rows 10 to 24 and visual columns
    // 2 to 5 give 15 * 4 = 60 bits.
    QBitArray drawn(std::max(0, (lastRow - firstRow + 1) * columnsDrawn));

    for (QRect dirty : event->region()) {
        dirty.setBottom(int(std::min<qint64>(dirty.bottom(), lastY)));
        if (rtl)
            dirty.setLeft(std::max(dirty.left(), viewport()->width() - lastX));
        else
            dirty.setRight(std::min(dirty.right(), lastX));
        // A dirty rect lying wholly past the last cells is skipped.
        if (!dirty.isValid())
            continue;

        int left = m_header->visualIndexAt(dirty.left());
        int right = m_header->visualIndexAt(dirty.right());
        if (rtl)
            std::swap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = columns - 1;
        int bottom = rowAt(dirty.bottom());
        if (bottom == -1)
            bottom = rows - 1;
        const int top = rowAt(dirty.top());
        // A top of -1 means the rect begins below the last row, so nothing in it needs painting.
        if (top == -1 || top > bottom)
            continue;

        // Alternation starts from the row's parity, so odd rows get the alternate base whichever
        // rect paints them.
        bool alternateBase = (top & 1) && alternate;
        for (int row = top; row <= bottom; ++row) {
            const int rowY = rowViewportPosition(row);
            for (int visual = left; visual <= right; ++visual) {
                const int bit = (row - firstRow) * columnsDrawn + visual - firstColumn;
                // Cells outside the span worked out at the start fall outside the bit array and
                // are skipped, like cells already drawn.
                if (bit < 0 || bit >= drawn.size() || drawn.testBit(bit))
                    continue;
                drawn.setBit(bit);
                const int column = m_header->logicalIndex(visual);
                if (m_header->isSectionHidden(column))
                    continue;
                const QModelIndex index = model()->index(row, column, rootIndex());
                if (!index.isValid())
                    continue;
                // In right-to-left mode the cell moves one pixel right, which leaves its left
                // pixel for the grid line.
                option.rect = QRect(columnViewportPosition(column) + (m_showGrid && rtl ? 1 : 0), rowY,
                                    columnWidth(column) - grid, m_rowHeight - grid);
                if (alternate)
                    option.features.setFlag(QStyleOptionViewItem::Alternate, alternateBase);
                drawCell(&painter, option, index);
            }
            alternateBase = !alternateBase && alternate;
        }

        if (!m_showGrid)
            continue;
        const QPen old = painter.pen();
        painter.setPen(gridPen);
        for (int row = top; row <= bottom; ++row) {
            // The line lies on the pixel row that each cell leaves free at its bottom. The
            // half-pixel shift centres the 1 px pen on that pixel row.
            const int y = rowViewportPosition(row) + m_rowHeight - grid;
            painter.drawLine(QLineF(dirty.left(), y, dirty.right(), y).translated(0.5, 0.5));
        }
        for (int visual = left; visual <= right; ++visual) {
            const int column = m_header->logicalIndex(visual);
            if (m_header->isSectionHidden(column))
                continue;
            int x = columnViewportPosition(column);
            // Left to right, the line is on the cell's last pixel column; right to left, it is on
            // the first.
            if (!rtl)
                x += columnWidth(column) - grid;
            painter.drawLine(QLineF(x, dirty.top(), x, dirty.bottom()).translated(0.5, 0.5));
        }
        // The list has no row header, so the grid's left edge is drawn as a table without one draws it.
        if (style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this)) {
            const int column = m_header->logicalIndex(left);
            if (!m_header->isSectionHidden(column)) {
                int x = columnViewportPosition(column);
                if (rtl)
                    x += columnWidth(left) - 1;
                // The edge line is drawn only when the dirty rect starts at that edge.
                if ((!rtl && x == dirty.left()) || (rtl && x == dirty.right()))
                    painter.drawLine(x, dirty.top(), x, dirty.bottom());
            }
        }
        painter.setPen(old);
    }
}

bool ResultsView::viewportEvent(QEvent *event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        // Keeps the hovered cell for drawCell's mouse-over state; the event still goes on to the
        // base class.
        m_hover = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
        m_hover = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

} // namespace rw
