#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

class QLockFile;

namespace rw {

// The boxes whose unsaved texts are kept against a crash, each under the name of the working file it is
// saved to at a confirmed close.
enum class RecoveredBox { Expression, Notes, Source, Rules };

// Every box, in the order a question lists them.
inline constexpr RecoveredBox kRecoveredBoxes[] = {RecoveredBox::Expression, RecoveredBox::Notes,
                                                   RecoveredBox::Source, RecoveredBox::Rules};

// "bds.txt", "jl.txt", "test.txt", "gz.txt".
QString workingFileOf(RecoveredBox box);
// What a user calls the box: "表达式", "记录", "源文本", "规则列表".
QString boxTitle(RecoveredBox box);

// One box's text as a recovery file keeps it: exactly (UTF-16, lone surrogates and NUL included), with the
// working file's "\r\n" line breaks, and when it was written.
struct RecoveredText {
    RecoveredBox box = RecoveredBox::Expression;
    QDateTime saved;
    QString text;
};

// The recovery files of one running program: a folder of its own under the recovery root, locked with
// the program's process id while it runs, so that two copies of the program never take each other's
// files and the next start can tell a crashed program's folder from a live one's.
//
// Writes replace a file atomically (a crash or a power cut during one leaves the previous file); the
// folder is made at the first write. Use it from one thread at a time.
class RecoverySession final {
public:
    ~RecoverySession();
    RecoverySession(const RecoverySession &) = delete;
    RecoverySession &operator=(const RecoverySession &) = delete;

    // A new session under root, not yet on disk.
    static std::unique_ptr<RecoverySession> create(const QString &root);

    QString path() const { return m_path; }
    QString filePath(RecoveredBox box) const;

    // Writes the box's text (its line breaks as "\r\n"), stamped with saved; false with the system's reason.
    bool write(RecoveredBox box, QStringView text, const QDateTime &saved, QString *error = nullptr);
    // Removes the box's file (its box is as saved again); false with a reason when one stays.
    bool remove(RecoveredBox box, QString *error = nullptr);
    // Removes every file, the lock and the folder; the session writes nothing after it.
    void discard();

private:
    friend struct CrashedSessions;
    RecoverySession(QString path, std::unique_ptr<QLockFile> lock);
    // Makes the folder and takes its lock when it has not; false with a reason.
    bool open(QString *error);

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_discarded = false;
};

// A session whose program is gone (crashed, killed, or the machine lost power): taken over by the program
// now running, which holds its lock.
struct CrashedSession {
    std::unique_ptr<RecoverySession> session;
    std::vector<RecoveredText> texts; // in kRecoveredBoxes order
    // One line per damaged file: which it was and where it was put aside.
    QStringList damaged;
    // The newest of the texts' times.
    QDateTime newest() const;
};

struct CrashedSessions {
    // The sessions under root whose program no longer runs, newest first, each locked for this program and
    // read. A damaged file is moved into root's "damaged" folder and reported; a session left with nothing
    // is removed. Sessions of programs still running are not touched.
    static std::vector<CrashedSession> find(const QString &root);
};

// Where a program's recovery sessions live: "recovery" in the working directory when files can be created
// there, otherwise in the per-user data directory.
QString recoveryRoot(const QString &workingDir, const QString &userDataDir);

} // namespace rw
