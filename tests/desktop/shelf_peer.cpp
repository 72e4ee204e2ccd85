// The other programs of the shelf's desktop tests, in Qt like many a desktop program:
//
//   shelf_peer source X Y W H URI...   a window at (X, Y) whose press-and-drag starts a real drag of the URIs
//                                      (text/uri-list, offering copy, move and link, as file managers do);
//                                      prints "ready", then "dragged ACTION" when a drag ends
//   shelf_peer target X Y W H          a window that takes drops of URIs and asks to move them, the most a
//                                      drop may do to a file; prints "ready", then for every drop
//                                      "drop ACTIONS OFFERED|ACTION TAKEN|URI LIST" (actions as letters c, m, l)
//   shelf_peer file-manager            owns org.freedesktop.FileManager1 on the session bus and prints
//                                      "ShowItems URI..." for every call
#include <QApplication>
#include <QDBusConnection>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QWidget>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString letters(Qt::DropActions actions)
{
    QString text;
    if (actions & Qt::CopyAction) {
        text += QLatin1Char('c');
    }
    if (actions & Qt::MoveAction) {
        text += QLatin1Char('m');
    }
    if (actions & Qt::LinkAction) {
        text += QLatin1Char('l');
    }
    return text.isEmpty() ? QStringLiteral("-") : text;
}

class Source : public QWidget {
public:
    explicit Source(QStringList uris) : uris_(std::move(uris)) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x22, 0x88, 0x44)); }
    void mousePressEvent(QMouseEvent* event) override { pressedAt_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("text/uri-list"), (uris_.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
        say(QStringLiteral("dragged %1").arg(letters(done)));
    }

private:
    QStringList uris_;
    QPoint pressedAt_;
};

class Target : public QWidget {
public:
    Target() { setAcceptDrops(true); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x88, 0x44, 0x22)); }
    void dragEnterEvent(QDragEnterEvent* event) override { answer(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { answer(event); }
    void dropEvent(QDropEvent* event) override
    {
        const Qt::DropActions offered = event->possibleActions();
        event->setDropAction((offered & Qt::MoveAction) ? Qt::MoveAction : event->proposedAction());
        event->accept();
        QString list = QString::fromUtf8(event->mimeData()->data(QStringLiteral("text/uri-list")));
        list.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        say(QStringLiteral("drop %1|%2|%3|%4")
                .arg(letters(offered), letters(event->dropAction()), list.trimmed(), event->mimeData()->text()));
        // For a failing test's log: what the source offered.
        std::fprintf(stderr, "formats: %s\n", event->mimeData()->formats().join(QLatin1Char(' ')).toUtf8().constData());
    }

private:
    static void answer(QDragMoveEvent* event)
    {
        if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list"))) {
            event->acceptProposedAction();
        }
    }
};

class FileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public slots:
    void ShowItems(const QStringList& uris, const QString&) { say(QStringLiteral("ShowItems ") + uris.join(QLatin1Char(' '))); }
    void ShowFolders(const QStringList& uris, const QString&) { say(QStringLiteral("ShowFolders ") + uris.join(QLatin1Char(' '))); }
};

int showWindow(QWidget& window, char** argv)
{
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    window.show();
    say(QStringLiteral("ready"));
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QLatin1String("source") && argc >= 7) {
        QStringList uris;
        for (int i = 6; i < argc; ++i) {
            uris << QString::fromUtf8(argv[i]);
        }
        Source source(uris);
        return showWindow(source, argv);
    }
    if (mode == QLatin1String("target") && argc == 6) {
        Target target;
        return showWindow(target, argv);
    }
    if (mode == QLatin1String("file-manager")) {
        FileManager manager;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots) ||
            !bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
            std::fprintf(stderr, "shelf_peer: the file manager's name is taken\n");
            return 1;
        }
        say(QStringLiteral("ready"));
        return QApplication::exec();
    }
    std::fprintf(stderr, "usage: shelf_peer source X Y W H URI... | target X Y W H | file-manager\n");
    return 2;
}

#include "shelf_peer.moc"
