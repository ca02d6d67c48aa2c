#include "RecoveryController.h"

#include "core/rules/RulesCodec.h"
#include "core/text/LineBreaks.h"
#include "core/tasks/TaskPool.h"
#include "core/textbox/TextStore.h"
#include "pattern/PatternOwner.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "textbox/BoxLoader.h"
#include "textbox/BoxText.h"
#include "textbox/TextEditor.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTextCursor>

#include <atomic>

namespace rw {

namespace {

int slot(RecoveredBox box) {
    return int(box);
}

} // namespace

// What the workers share: the session this program writes, made at the first write. Writes, removals,
// a discard and a takeover run on workers, one at a time under the mutex, in whatever order the pool
// starts them: each carries the generation it was made in, so that none acts on a set of files a later
// discard or takeover has replaced.
struct RecoveryController::Shared {
    QMutex mutex;
    QString workingDir;
    QString root;
    std::shared_ptr<RecoverySession> session;
    quint64 sessionGeneration = 0;
    // Goes up with each discard and takeover (on the UI thread; read anywhere).
    std::atomic<quint64> generation{0};

    // Call with the mutex held.
    const QString &rootPath() {
        if (root.isEmpty())
            root = recoveryRoot(workingDir,
                                QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
        return root;
    }
    // Call with the mutex held: the session of generation, replacing (and discarding) an older one.
    void replaceSession(std::shared_ptr<RecoverySession> next, quint64 ofGeneration) {
        if (session && sessionGeneration < ofGeneration) {
            session->discard();
            session.reset();
        }
        if (next) {
            session = std::move(next);
            sessionGeneration = ofGeneration;
        }
    }
};

// A box to write (text, or the source's snapshot, whose "\r\n" text is made on the worker) or to remove.
struct RecoveryController::Job {
    RecoveredBox box = RecoveredBox::Expression;
    bool remove = false;
    QString text;
    std::optional<TextSnapshot> source;
    quint64 revision = 0;
};

struct RecoveryController::Written {
    RecoveredBox box = RecoveredBox::Expression;
    bool removed = false;
    QString text;
    quint64 revision = 0;
};

RecoveryController::RecoveryController(const RecoveryWidgets &widgets, BoxLoader &sourceLoader,
                                       AppContext &context, std::function<QList<Rule>()> currentRules,
                                       QObject *parent)
    : QObject(parent), m_ui(widgets), m_sourceLoader(sourceLoader), m_context(context),
      m_currentRules(std::move(currentRules)), m_shared(std::make_shared<Shared>()) {
    m_shared->workingDir = context.programDir;
    m_timer.setSingleShot(true);
    m_timer.setInterval(writeDelayMillis);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryController::writeNow);
    connect(m_ui.pattern, &PatternOwner::changed, this, [this] { boxChanged(RecoveredBox::Expression); });
    connect(m_ui.notes, &QPlainTextEdit::textChanged, this, [this] { boxChanged(RecoveredBox::Notes); });
    connect(m_ui.sourceText, &TextEditor::textChanged, this, [this] { boxChanged(RecoveredBox::Source); });
    // A text that was still coming in when a write went is written once it is in.
    connect(&m_sourceLoader.runState(), &RunState::runningChanged, this, [this](bool running) {
        if (!running)
            boxChanged(RecoveredBox::Source);
    });
}

// Writes under way finish on their workers; what they deliver is dropped. The files stay: a program that
// goes without a confirmed close leaves them for the next start.
RecoveryController::~RecoveryController() = default;

QString RecoveryController::smallText(RecoveredBox box) const {
    switch (box) {
    case RecoveredBox::Expression:
        return m_ui.pattern->now()->text;
    case RecoveredBox::Notes:
        return boxText(m_ui.notes);
    case RecoveredBox::Rules:
        return serializeRules(m_currentRules());
    case RecoveredBox::Source:
        break;
    }
    return {};
}

void RecoveryController::start() {
    for (RecoveredBox box : {RecoveredBox::Expression, RecoveredBox::Notes, RecoveredBox::Rules})
        m_baseline[slot(box)] = smallText(box);
    m_sourceBaseline = m_ui.sourceText->revision();
    m_following = true;

    const RunState::Run run = m_search.begin();
    const bool started = runInBackground([this, run, shared = m_shared] {
        auto found = std::make_shared<std::vector<CrashedSession>>();
        {
            QMutexLocker lock(&shared->mutex);
            *found = CrashedSessions::find(shared->rootPath());
        }
        run.deliver([this, run, found] {
            if (!m_search.finish(run))
                return;
            m_offered = std::move(*found);
            offerNext();
        });
    });
    if (!started)
        m_search.stop();
}

void RecoveryController::offerNext() {
    while (!m_offered.empty()) {
        CrashedSession crashed = std::move(m_offered.front());
        m_offered.erase(m_offered.begin());
        const QString damaged =
            crashed.damaged.isEmpty()
                ? QString()
                : QStringLiteral("以下恢复文件已损坏, 未能读取:\r\n%1").arg(crashed.damaged.join(QStringLiteral("\r\n")));
        if (crashed.texts.empty()) {
            m_context.dialogs.tell(m_ui.window, damaged, kInfoCaption, Dialogs::Icon::Warning);
            continue;
        }
        QStringList boxes;
        for (const RecoveredText &text : crashed.texts)
            boxes << QStringLiteral("%1 (保存于 %2)")
                         .arg(boxTitle(text.box), text.saved.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QString question = QStringLiteral("上次运行没有正常关闭, 以下内容的修改没有保存:\r\n%1\r\n\r\n"
                                          "恢复: 把这些内容放回原处; 丢弃: 删除这些恢复文件。")
                               .arg(boxes.join(QStringLiteral("\r\n")));
        if (!damaged.isEmpty())
            question += QStringLiteral("\r\n\r\n") + damaged;
        const std::optional<bool> answer = m_context.dialogs.askAcceptOrReject(
            m_ui.window, question, QStringLiteral("恢复"), QStringLiteral("丢弃"), kInfoCaption,
            Dialogs::Icon::Question);
        std::shared_ptr<RecoverySession> session(std::move(crashed.session));
        if (!answer) // neither: the files stay for the next start
            continue;
        if (!*answer) {
            if (!runInBackground([session] { session->discard(); }))
                session->discard();
            continue;
        }
        // This program takes the crashed session over: its files hold the texts now put back, and later
        // writes replace them. Its own files so far go.
        for (std::optional<QString> &written : m_written)
            written.reset();
        m_sourceWritten.reset();
        m_sourceFile = false;
        for (const RecoveredText &text : crashed.texts) {
            if (text.box == RecoveredBox::Source)
                m_sourceFile = true;
            else
                m_written[slot(text.box)] = text.text;
        }
        m_writer.stop();
        m_writeAgain = false;
        const quint64 generation = ++m_shared->generation;
        const auto takeOver = [shared = m_shared, session, generation] {
            QMutexLocker lock(&shared->mutex);
            shared->replaceSession(session, generation);
        };
        if (!runInBackground(takeOver))
            takeOver();
        m_sessionPath = session->path();
        restore(std::move(crashed.texts));
        // The others, if any, stay for the next start.
        m_offered.clear();
        return;
    }
}

void RecoveryController::restore(std::vector<RecoveredText> texts) {
    for (RecoveredText &text : texts) {
        switch (text.box) {
        case RecoveredBox::Expression:
            m_ui.pattern->put(text.text);
            break;
        case RecoveredBox::Notes: {
            // One undo step, as a paste.
            QTextCursor cursor(m_ui.notes->document());
            cursor.select(QTextCursor::Document);
            cursor.insertText(fromCrLf(std::move(text.text)));
            break;
        }
        case RecoveredBox::Rules:
            emit rulesRecovered(parseRules(text.text));
            break;
        case RecoveredBox::Source: {
            const BoxLoader::Load load = m_sourceLoader.begin(this);
            const bool started = runInBackground([this, load, source = std::move(text.text)]() mutable {
                load.showWhole(std::move(source), [this] {
                    // The file holds this text already: written again only after an edit.
                    m_sourceWritten = m_ui.sourceText->revision();
                });
            });
            if (!started)
                load.fail();
            break;
        }
        }
    }
}

void RecoveryController::boxChanged(RecoveredBox) {
    if (m_following)
        schedule();
}

void RecoveryController::schedule() {
    if (!m_timer.isActive())
        m_timer.start();
}

void RecoveryController::writeNow() {
    if (!m_following)
        return;
    if (m_writer.isRunning()) {
        m_writeAgain = true;
        return;
    }
    std::vector<Job> jobs;
    for (RecoveredBox box : {RecoveredBox::Expression, RecoveredBox::Notes, RecoveredBox::Rules}) {
        const int i = slot(box);
        QString now = smallText(box);
        if (now == m_baseline[i]) {
            if (m_written[i])
                jobs.push_back(Job{box, true, {}, {}, 0});
        } else if (!m_written[i] || *m_written[i] != now) {
            jobs.push_back(Job{box, false, std::move(now), {}, 0});
        }
    }
    // A text on its way in is written once it is there.
    if (!m_sourceLoader.runState().isRunning()) {
        const quint64 revision = m_ui.sourceText->revision();
        if (revision == m_sourceBaseline) {
            if (m_sourceFile)
                jobs.push_back(Job{RecoveredBox::Source, true, {}, {}, revision});
        } else if (revision != m_sourceWritten) {
            jobs.push_back(Job{RecoveredBox::Source, false, {}, m_ui.sourceText->snapshot(), revision});
        }
    }
    if (jobs.empty())
        return;
    const RunState::Run run = m_writer.begin();
    const QDateTime saved = m_context.now();
    std::shared_ptr<Shared> shared = m_shared;
    const quint64 generation = shared->generation;
    const bool started = runInBackground([this, run, shared, generation, saved, jobs = std::move(jobs)] {
        std::vector<Written> written;
        QStringList failed;
        QString path;
        {
            QMutexLocker lock(&shared->mutex);
            // A discard or a takeover came after this write was asked for.
            if (generation != shared->generation)
                return;
            if (!shared->session || shared->sessionGeneration != generation)
                shared->replaceSession(RecoverySession::create(shared->rootPath()), generation);
            path = shared->session->path();
            for (const Job &job : jobs) {
                QString error;
                bool ok = false;
                QString text;
                if (job.remove) {
                    ok = shared->session->remove(job.box, &error);
                } else {
                    text = job.source ? job.source->toCrLf() : job.text;
                    ok = shared->session->write(job.box, text, saved, &error);
                    if (job.source)
                        text.clear(); // the revision stands for it
                }
                if (ok)
                    written.push_back(Written{job.box, job.remove, std::move(text), job.revision});
                else
                    failed << QStringLiteral("%1: %2").arg(workingFileOf(job.box), error);
            }
        }
        run.deliver([this, run, written = std::move(written), failed, path] {
            if (m_writer.isCurrent(run))
                m_sessionPath = path;
            finishWriting(run, written, failed);
        });
    });
    if (!started)
        m_writer.stop();
}

void RecoveryController::finishWriting(const RunState::Run &run, const std::vector<Written> &written,
                                       const QStringList &failed) {
    if (!m_writer.finish(run))
        return;
    for (const Written &w : written) {
        if (w.box == RecoveredBox::Source) {
            m_sourceFile = !w.removed;
            m_sourceWritten = w.removed ? std::nullopt : std::optional<quint64>(w.revision);
        } else {
            m_written[slot(w.box)] = w.removed ? std::nullopt : std::optional<QString>(w.text);
        }
    }
    // Each new fault is told once; a box that could not be written is tried again after its next edit.
    if (!failed.isEmpty()) {
        const QString failure = QStringLiteral("恢复文件未能写入: %1").arg(failed.join(QStringLiteral("; ")));
        if (failure != m_lastFailure)
            emit statusChanged(failure);
        m_lastFailure = failure;
    } else {
        m_lastFailure.clear();
    }
    if (std::exchange(m_writeAgain, false))
        schedule();
}

void RecoveryController::discard() {
    m_timer.stop();
    m_writer.stop();
    m_writeAgain = false;
    // Counted at once, so that no write asked for before starts a new set of files after this.
    const quint64 generation = ++m_shared->generation;
    const auto remove = [shared = m_shared, generation] {
        QMutexLocker lock(&shared->mutex);
        shared->replaceSession(nullptr, generation);
    };
    if (!runInBackground(remove))
        remove();
    m_sessionPath.clear();
    // The working files hold the boxes now: edits from here on are measured against them.
    for (RecoveredBox box : {RecoveredBox::Expression, RecoveredBox::Notes, RecoveredBox::Rules}) {
        m_baseline[slot(box)] = smallText(box);
        m_written[slot(box)].reset();
    }
    m_sourceBaseline = m_ui.sourceText->revision();
    m_sourceWritten.reset();
    m_sourceFile = false;
}

bool RecoveryController::isBusy() const {
    return m_search.isRunning() || m_writer.isRunning();
}

QString RecoveryController::sessionPath() const {
    return m_sessionPath;
}

} // namespace rw
