/*
 * Builds the debugger window's controls once and returns them as a DebuggerView of raw pointers,
 * with every widget parented to the new window so Qt deletes them along with it. Each control gets
 * an object name through named(), and each stepping button gets a window-wide key through
 * stepButton(). build itself only sets fonts, ranges, defaults and layout. It leaves the progress
 * slider with an empty range and starts the cap notice, the continue button, the result warning
 * and the error label hidden.
 */
#include "DebuggerView.h"

#include "core/trace/EngineTrace.h"
#include "textbox/TextEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace rw {

namespace {
// Sets the object name from a UTF-8 literal and returns the same pointer, so a widget can be
// created and named in one expression; fromUtf8 is needed because the names are Chinese.
template <typename T> T *named(T *widget, const char *name) {
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

// A stepping button: its key is the one Qt Creator and Visual Studio users reach for, and its tooltip says
// it.
QPushButton *stepButton(QWidget *parent, const char *name, const QString &caption, const QKeySequence &key,
                        const QString &what) {
    // Both the button and its shortcut are parented to the window, which owns them.
    auto *button = named(new QPushButton(caption, parent), name);
    // A shortcut of the window rather than the button's own, which clicks a moment later and only once
    // while the key is held: a held F10 steps on at the key's repeat rate.
    auto *shortcut = new QShortcut(key, parent);
    // The shortcut is named after its button, so 调试_单步 gives 调试_单步_快捷键.
    shortcut->setObjectName(QString::fromUtf8(name) + QStringLiteral("_快捷键"));
    shortcut->setContext(Qt::WindowShortcut);
    // The key goes through the button's click, so whatever is connected to clicked runs the same
    // way from the mouse and from the key.
    QObject::connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
    // The tooltip joins the description and the key in the platform's notation, for example "前进一步
    // (F10)".
    button->setToolTip(QStringLiteral("%1 (%2)").arg(what, key.toString(QKeySequence::NativeText)));
    // Keeps the button from acting as an auto-default button that the Enter key can press.
    button->setAutoDefault(false);
    return button;
}

// Word wrap lets long text flow onto more lines instead of widening the window, and the text can
// be selected with the mouse so it can be copied.
QLabel *wrappedLabel(QWidget *parent, const char *name) {
    auto *label = named(new QLabel(parent), name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
} // namespace

DebuggerView DebuggerView::build(QWidget *parent) {
    DebuggerView v;
    // Qt::Window makes this a separate top-level window that is still a child of parent, so it is
    // destroyed with parent.
    QWidget *w = v.window = named(new QWidget(parent, Qt::Window), "调试器");
    w->setWindowTitle(QStringLiteral("调试器"));
    w->resize(716, 496);

    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    v.pattern = named(new QPlainTextEdit(w), "调试_表达式");
    v.pattern->setReadOnly(true);
    v.pattern->setFont(fixed);
    v.pattern->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Gives the box room for two lines of the fixed font plus 14 pixels; with a line spacing of 16
    // that is 16 × 2 + 14 = 46 pixels.
    v.pattern->setFixedHeight(QFontMetrics(fixed).lineSpacing() * 2 + 14);
    v.pattern->setToolTip(QStringLiteral("单击一个记号设置或取消断点"));
    // With mouse tracking on the viewport, move events arrive even when no button is held, which
    // hover handling over the pattern needs.
    v.pattern->viewport()->setMouseTracking(true);

    v.subject = named(new TextEditor(w), "调试_源文本");
    v.subject->setReadOnly(true);
    v.subject->setFont(fixed);
    v.subject->setToolTip(QStringLiteral("单击一个位置设置或取消位置断点"));

    // The table starts with no rows and four columns.
    v.captures = named(new QTableWidget(0, 4, w), "调试_捕获");
    v.captures->setHorizontalHeaderLabels(
        {QStringLiteral("组"), QStringLiteral("起点"), QStringLiteral("终点"), QStringLiteral("文本")});
    v.captures->verticalHeader()->hide();
    v.captures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v.captures->setSelectionBehavior(QAbstractItemView::SelectRows);
    v.captures->horizontalHeader()->setStretchLastSection(true);
    v.captures->setColumnWidth(0, 48);
    v.captures->setColumnWidth(1, 48);
    v.captures->setColumnWidth(2, 48);

    auto *split = named(new QSplitter(Qt::Horizontal, w), "调试_分隔");
    split->addWidget(v.subject);
    split->addWidget(v.captures);
    // The splitter gives extra width to the subject and the captures in a 3 : 2 ratio. Because its
    // children are not collapsible, neither pane can be dragged down to nothing.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setChildrenCollapsible(false);

    v.progress = named(new QSlider(Qt::Horizontal, w), "调试_进度");
    // The slider has an empty range from 0 to 0 until its range is set.
    v.progress->setRange(0, 0);
    v.steps = named(new QLabel(w), "调试_步数");
    v.failure = wrappedLabel(w, "调试_失败");
    v.failure->setStyleSheet(QStringLiteral("color: #b00000;"));

    v.runBack = stepButton(w, "调试_反向运行", QStringLiteral("反向运行"),
                           QKeySequence(Qt::SHIFT | Qt::Key_F5), QStringLiteral("倒退到上一个断点或开头"));
    v.back = stepButton(w, "调试_后退", QStringLiteral("后退"), QKeySequence(Qt::SHIFT | Qt::Key_F10),
                        QStringLiteral("后退一步"));
    v.step = stepButton(w, "调试_单步", QStringLiteral("单步"), QKeySequence(Qt::Key_F10),
                        QStringLiteral("前进一步"));
    v.nextBacktrack = stepButton(w, "调试_下一次回溯", QStringLiteral("下一次回溯"),
                                 QKeySequence(Qt::Key_F11), QStringLiteral("前进到下一次回溯"));
    v.nextStart = stepButton(w, "调试_下一个起点", QStringLiteral("下一个起点"),
                             QKeySequence(Qt::CTRL | Qt::Key_F10), QStringLiteral("前进到下一次尝试的起点"));
    v.run = stepButton(w, "调试_运行", QStringLiteral("运行"), QKeySequence(Qt::Key_F5),
                       QStringLiteral("运行到下一个断点或结尾"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {v.runBack, v.back, v.step, v.nextBacktrack, v.nextStart, v.run})
        buttons->addWidget(b);
    buttons->addStretch(1);

    v.backtrackGroup = named(new QComboBox(w), "调试_回溯断点");
    v.backtrackGroup->setToolTip(QStringLiteral("回溯进入所选的组时停下"));
    v.backtrackGroup->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    v.heat = named(new QCheckBox(QStringLiteral("热度"), w), "调试_热度");
    v.heat->setToolTip(QStringLiteral("按每个记号花费的步数给表达式着色"));
    v.hottest = named(new QLabel(w), "调试_最热");
    auto *options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("回溯断点:"), w));
    options->addWidget(v.backtrackGroup);
    options->addSpacing(12);
    options->addWidget(v.heat);
    options->addWidget(v.hottest, 1);

    v.cap = named(new QSpinBox(w), "调试_步数上限");
    // The cap ranges from 1000 up to EngineTrace::largestCap, and each arrow press moves it by one
    // million. Group separators make the value read as 10,000,000.
    v.cap->setRange(1000, int(EngineTrace::largestCap));
    v.cap->setSingleStep(1'000'000);
    v.cap->setValue(int(EngineTrace::defaultCap));
    v.cap->setGroupSeparatorShown(true);
    v.cap->setToolTip(QStringLiteral("记录的步数上限；继续记录时上限再加上这个数"));
    // The cap notice and the continue button both start hidden.
    v.capReached = named(new QLabel(QStringLiteral("已到步数上限"), w), "调试_已到上限");
    v.capReached->setStyleSheet(QStringLiteral("color: #b05000;"));
    v.capReached->hide();
    v.more = named(new QPushButton(QStringLiteral("继续记录"), w), "调试_继续");
    v.more->setAutoDefault(false);
    v.more->hide();
    options->addWidget(new QLabel(QStringLiteral("步数上限:"), w));
    options->addWidget(v.cap);
    options->addWidget(v.capReached);
    options->addWidget(v.more);

    v.compare = wrappedLabel(w, "调试_对比");
    v.note = wrappedLabel(w, "调试_说明");
    v.note->setText(
        QStringLiteral("步数按引擎逐项统计，启动优化和自动占有优化都已关闭，实际匹配走的步数可能更少。"));
    v.note->setStyleSheet(QStringLiteral("color: #606060;"));
    v.warning = wrappedLabel(w, "调试_结果不同");
    v.warning->setStyleSheet(QStringLiteral("color: #b05000; font-weight: bold;"));
    v.warning->hide();
    v.error = wrappedLabel(w, "调试_错误");
    v.error->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    v.error->hide();

    // Only the splitter has a stretch factor (1), so any extra height goes to the subject and
    // captures while every other row keeps its size hint.
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(v.pattern);
    layout->addWidget(v.error);
    layout->addWidget(split, 1);
    layout->addWidget(v.progress);
    auto *stepRow = new QHBoxLayout;
    stepRow->addWidget(v.steps);
    stepRow->addWidget(v.failure, 1);
    layout->addLayout(stepRow);
    layout->addLayout(buttons);
    layout->addLayout(options);
    layout->addWidget(v.compare);
    layout->addWidget(v.warning);
    layout->addWidget(v.note);
    // The struct is returned by value, but it holds only pointers, so a copy refers to the same
    // widgets.
    return v;
}

} // namespace rw
