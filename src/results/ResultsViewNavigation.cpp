// The results list's keys and selection: typing to find a row, moving the current cell from key to key
// over the columns shown, and the selection a rubber band makes and the region it covers.
#include "ResultsView.h"

#include <QApplication>
#include <QHeaderView>

#include <algorithm>
#include <vector>

namespace rw {

void ResultsView::keyboardSearch(const QString &search) {
    QAbstractItemModel *m = model();
    if (!m || m->rowCount(rootIndex()) <= keyboardSearchRows) {
        QAbstractItemView::keyboardSearch(search);
        return;
    }
    // What QAbstractItemView does, over a bounded stretch of rows: letters typed within the input
    // interval add up; a new search, or the same letter again, starts after the current row.
    const int rows = m->rowCount(rootIndex());
    const bool carriesOn = m_keyboardInputTime.isValid() && !search.isEmpty() &&
                           m_keyboardInputTime.elapsed() <= QApplication::keyboardInputInterval();
    m_keyboardInputTime.start();
    bool skipRow = false;
    if (carriesOn) {
        m_keyboardInput += search;
    } else {
        m_keyboardInput = search;
        skipRow = currentIndex().isValid();
    }
    if (m_keyboardInput.isEmpty())
        return;
    if (m_keyboardInput.size() > 1 && m_keyboardInput.count(m_keyboardInput.back()) == m_keyboardInput.size())
        skipRow = true;
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    int row = current.isValid() ? current.row() : 0;
    if (skipRow)
        row = row + 1 < rows ? row + 1 : 0;
    // The same letter typed again goes to the next row that begins with it.
    const QString sought = m_keyboardInput.count(m_keyboardInput.back()) == m_keyboardInput.size()
                               ? QString(m_keyboardInput.back())
                               : m_keyboardInput;
    for (int looked = 0; looked < keyboardSearchRows; ++looked, row = row + 1 < rows ? row + 1 : 0) {
        const QModelIndex index = m->index(row, column, rootIndex());
        if (index.data(Qt::DisplayRole).toString().startsWith(sought, Qt::CaseInsensitive) &&
            (m->flags(index) & Qt::ItemIsEnabled)) {
            setCurrentIndex(index);
            return;
        }
    }
}

QModelIndex ResultsView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    // Every cell of the results is enabled: the keys go from cell to cell as in a table, over the columns
    // shown (in the order shown) and past the hidden ones.
    std::vector<int> shown; // visual indexes
    for (int visual = 0; visual < m_header->count(); ++visual)
        if (!m_header->isSectionHidden(m_header->logicalIndex(visual)))
            shown.push_back(visual);
    const int bottom = rowCount() - 1;
    if (bottom < 0 || shown.empty())
        return {};
    const auto cell = [this](int row, int visual) {
        return model()->index(row, m_header->logicalIndex(visual), rootIndex());
    };
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return cell(0, shown.front());

    int row = std::min(current.row(), bottom);
    int column = std::min(m_header->visualIndex(current.column()), shown.back());
    const auto before = std::lower_bound(shown.begin(), shown.end(), column); // first shown at or after
    const auto after = std::upper_bound(shown.begin(), shown.end(), column);  // first shown after
    if (isRightToLeft()) {
        if (cursorAction == MoveLeft)
            cursorAction = MoveRight;
        else if (cursorAction == MoveRight)
            cursorAction = MoveLeft;
    }

    switch (cursorAction) {
    case MoveUp:
        row = std::max(row - 1, 0);
        break;
    case MoveDown:
        row = std::min(row + 1, bottom);
        break;
    case MoveLeft:
        if (before != shown.begin())
            column = *(before - 1);
        break;
    case MoveRight:
        if (after != shown.end())
            column = *after;
        break;
    case MovePrevious:
        // Back past the row's first cell: the last cell of the row above, or of the last row.
        if (before != shown.begin()) {
            column = *(before - 1);
        } else {
            row = row > 0 ? row - 1 : bottom;
            column = shown.back();
        }
        break;
    case MoveNext:
        if (after != shown.end()) {
            column = *after;
        } else {
            row = row < bottom ? row + 1 : 0;
            column = shown.front();
        }
        break;
    case MoveHome:
        column = shown.front();
        if (modifiers & Qt::ControlModifier)
            row = 0;
        break;
    case MoveEnd:
        column = shown.back();
        if (modifiers & Qt::ControlModifier)
            row = bottom;
        break;
    case MovePageUp: {
        // The row a page above the current one's bottom edge; the first row past the top.
        const int grid = m_showGrid ? 1 : 0;
        const int target =
            rowAtContent(rowTop(current.row()) + m_rowHeight - grid - 1 - viewport()->height());
        return model()->index(target == -1 ? 0 : target, current.column(), rootIndex());
    }
    case MovePageDown: {
        const int target = rowAtContent(rowTop(current.row()) + viewport()->height());
        return model()->index(target == -1 ? bottom : target, current.column(), rootIndex());
    }
    }
    // Up or Down in a hidden column (current by a program's choice) goes nowhere.
    if (m_header->isSectionHidden(m_header->logicalIndex(column)))
        return {};
    return cell(row, column);
}

void ResultsView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) {
    const bool rtl = isRightToLeft();
    const int left = std::min(rect.left(), rect.right());
    const int right = std::max(rect.left(), rect.right());
    const QModelIndex topLeft = indexAt(QPoint(rtl ? right : left, std::min(rect.top(), rect.bottom())));
    const QModelIndex bottomRight = indexAt(QPoint(rtl ? left : right, std::max(rect.top(), rect.bottom())));
    if (!selectionModel() || !topLeft.isValid() || !bottomRight.isValid() ||
        !(model()->flags(topLeft) & Qt::ItemIsEnabled) || !(model()->flags(bottomRight) & Qt::ItemIsEnabled))
        return;
    QItemSelection selection;
    const QItemSelectionRange range(topLeft, bottomRight);
    if (!range.isEmpty())
        selection.append(range);
    selectionModel()->select(selection, command);
}

QRegion ResultsView::visualRegionForSelection(const QItemSelection &selection) const {
    QRegion region;
    const QRect area = viewport()->rect();
    const int grid = m_showGrid ? 1 : 0;
    // A range may span millions of rows: its edges are kept just outside the viewport.
    const auto edge = [&](qint64 y) {
        return int(std::clamp<qint64>(y - m_verticalOffset, -2, qint64(area.height()) + 2));
    };
    for (const QItemSelectionRange &range : selection) {
        if (range.parent() != rootIndex() || !range.isValid())
            continue;
        const int top = edge(rowTop(range.top()));
        const int bottom = edge(rowTop(range.bottom()) + m_rowHeight);
        const int first = isLeftToRight() ? range.left() : range.right();
        const int last = isLeftToRight() ? range.right() : range.left();
        const int left = columnViewportPosition(first);
        const int right = columnViewportPosition(last) + columnWidth(last);
        const QRect rect(QPoint(left, top), QPoint(right - 1 - grid, bottom - 1 - grid));
        if (area.intersects(rect))
            region += rect;
    }
    return region;
}

} // namespace rw
