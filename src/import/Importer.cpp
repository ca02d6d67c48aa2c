/*
 * Imports a text file into a box through a BoxLoader, either from a file dialog opened by the
 * import button or from a local file dropped on any registered drop target. Both routes end in
 * load, which opens a Load on the loader, keeps it in m_load for isLoading, and reads and decodes
 * the file on a worker thread. The first screen, the whole text and a failure all go back through
 * that Load, and the callbacks handed to it emit finished.
 */
#include "Importer.h"

#include "core/tasks/TaskPool.h"
#include "core/text/ImportedText.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

namespace rw {

namespace {

const QString kDialogTitle = QStringLiteral("请选择txt文本");
const QString kDialogFilter = QStringLiteral("(*.txt) (*.txt);;所有文件 (*)");
const QString kDefaultSuffix = QStringLiteral("txt");

// The file a drop of data would load: the first local file it names, or an empty text.
QString droppedFile(const QMimeData *data) {
    // No data or no URLs yields the empty text, which the event filter reads as nothing to take.
    if (!data || !data->hasUrls())
        return {};
    // URLs that are not local files are skipped, so a drop of a web URL followed by a.txt loads
    // a.txt.
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

} // namespace

Importer::Importer(const ImportWidgets &widgets, BoxLoader &source, AppContext &context, QObject *parent)
    : QObject(parent), m_w(widgets), m_source(source), m_context(context) {
    connect(m_w.button, &QPushButton::clicked, this, &Importer::chooseAndLoad);
    for (QWidget *target : m_w.dropTargets)
        target->installEventFilter(this);
}

void Importer::chooseAndLoad() {
    const QString path = m_context.dialogs.chooseOpenFile(m_w.button->window(), kDialogTitle, kDialogFilter,
                                                          m_context.desktopDir, kDefaultSuffix);
    // An empty path starts no load.
    if (!path.isEmpty())
        load(path);
}

void Importer::load(const QString &path) {
    // The worker captures this token by value, so it reports through the load it began under even
    // after a later load replaces m_load.
    const BoxLoader::Load load = m_source.begin(this);
    m_load = load;
    runInBackground([this, load, path] {
        // One guess of the encoding for the first screen and the whole: the text shown keeps it.
        ImportDecoding decoding;
        load.showFirstScreen(path, [&decoding](QByteArrayView bytes) { return decoding.decodeBeginning(bytes); });
        QString reason;
        std::optional<QString> text = readImportFile(path, &reason, decoding);
        if (!text)
            load.fail([this, path, reason] { fail(path, reason); });
        else
            load.showWhole(std::move(*text), [this] { emit finished(); });
    });
}

void Importer::fail(const QString &path, const QString &reason) {
    m_context.dialogs.tell(m_w.button->window(), QStringLiteral("无法导入文件 %1\n%2").arg(path, reason),
                           kInfoCaption, Dialogs::Icon::Warning);
    emit finished();
}

bool Importer::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A DragEnter event is a QDragEnterEvent, which derives from QDragMoveEvent, so one cast
        // serves both cases.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Returning false passes the drag on to the widget; accepting and returning true keeps a
        // line edit or text box from taking the drop as inserted text.
        if (droppedFile(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString path = droppedFile(drop->mimeData());
        if (path.isEmpty())
            return false;
        drop->acceptProposedAction();
        load(path);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace rw
