#pragma once

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableWidget;
class QWidget;

namespace rw {

class TextEditor;

// The controls of the debugger window, each named as tests and tools find it.
struct DebuggerView {
    QWidget *window = nullptr;            // 调试器
    QPlainTextEdit *pattern = nullptr;    // 调试_表达式: read-only, the current token marked
    TextEditor *subject = nullptr;        // 调试_源文本: read-only
    QTableWidget *captures = nullptr;     // 调试_捕获: 组 n, 起点, 终点, 文本
    QLabel *steps = nullptr;              // 调试_步数
    QSlider *progress = nullptr;          // 调试_进度
    QPushButton *back = nullptr;          // 调试_后退
    QPushButton *step = nullptr;          // 调试_单步
    QPushButton *nextBacktrack = nullptr; // 调试_下一次回溯
    QPushButton *nextStart = nullptr;     // 调试_下一个起点
    QPushButton *run = nullptr;           // 调试_运行
    QPushButton *runBack = nullptr;       // 调试_反向运行
    QComboBox *backtrackGroup = nullptr;  // 调试_回溯断点
    QCheckBox *heat = nullptr;            // 调试_热度
    QLabel *hottest = nullptr;            // 调试_最热
    QLabel *failure = nullptr;            // 调试_失败
    QLabel *compare = nullptr;            // 调试_对比
    QSpinBox *cap = nullptr;              // 调试_步数上限
    QLabel *capReached = nullptr;         // 调试_已到上限
    QPushButton *more = nullptr;          // 调试_继续
    QLabel *note = nullptr;               // 调试_说明
    QLabel *warning = nullptr;            // 调试_结果不同
    QLabel *error = nullptr;              // 调试_错误

    // Builds the window, a top-level child of parent, with its controls laid out.
    static DebuggerView build(QWidget *parent);
};

} // namespace rw
