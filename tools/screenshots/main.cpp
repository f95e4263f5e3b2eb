// screenshots OUTDIR [--schermo WIDTHxHEIGHT] [--comuni FILE.json [--comuni-sha256 HEX]]
// [SCREEN ...]: renders the program's screens, headless on a screen of the given size (1024 x 768
// when none is given), on a fixture archive, as OUTDIR/<form name>.png: each window where the
// screen shows it, with its title bar, cut where the screen ends. A relative OUTDIR is taken from
// where the tool was started; one that cannot be written stops it before anything is drawn.

#include "lib/rapportiprova.h"
#include "screenshots/screens.h"

#include "app/generale.h"
#include "core/archivio_sql.h"
#include "core/globals.h"
#include "lib/aiuto.h"
#include "lib/fixture_archive.h"
#include "lib/fornitura_generata.h"
#include "lib/programfolder.h"
#include "masterdata/anagrafiche.h"
#include "declaration/storage/comunidati.h"
#include "platform/placement.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QTemporaryFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <QWidget>

#include <cstdio>
#include <map>

namespace screenshots {
namespace {

std::map<QString, Screen> &screens()
{
    static std::map<QString, Screen> registered;
    return registered;
}

QString &outputFolder()
{
    static QString folder;
    return folder;
}

// The screen being drawn.
QString &currentScreen()
{
    static QString name;
    return name;
}

// The pictures saved so far in this run.
QSet<QString> &savedNames()
{
    static QSet<QString> names;
    return names;
}

struct Message
{
    QString text;
    int style = 0;
    QString title;
};

// Message boxes are not waited on: they are remembered and drawn over the next picture. A modal
// form is pictured under its object name while it is shown, unless a picture of that name is
// already there, or another screen has the form's name (a screen that shows the form in another
// layout names its own pictures).
class PictureUi : public platform::UserInterface
{
public:
    QList<Message> pending;

    int msgBox(const QString &text, int style, const QString &title) override
    {
        pending << Message{text, style, title};
        return (style & 0xF) == platform::vbYesNo ? platform::vbYes : platform::vbOK;
    }
    platform::InputBoxResult inputBox(const platform::InputBoxOptions &options) override
    {
        return {options.defaultText, false};
    }
    void showModal(QWidget *form) override
    {
        platform::fitToScreen(form); // as the program's own modal show does
        form->show();
        // A form that has a screen of its own is drawn there, under the same name: drawing it
        // here too would give the name twice, and one picture would replace the other.
        const QString name = form->objectName();
        const bool suoSchermo = screens().find(name) != screens().end();
        if (!savedNames().contains(name) && (!suoSchermo || name == currentScreen()))
            save(form, name);
    }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    bool openFolder(const QString &) override { return true; }
    bool startProgram(const QString &, const QStringList &) override { return false; }
    void pause(int) override {}
    void beep() override {}
    void endProgram(int) override {} // platform::programEnding() tells the loop below
};

PictureUi &pictureUi()
{
    static PictureUi ui;
    return ui;
}

} // namespace

Registration::Registration(const char *name, Screen screen)
{
    screens().emplace(QString::fromLatin1(name), std::move(screen));
}

namespace {

// Lets a shown window settle: its layout, and what it reads in the background (a folder tree
// scrolls to its chosen folder once the folders above it are read: on a busy machine, later).
void settle(const QWidget *window)
{
    const auto alberiPronti = [window] {
        for (const QTreeView *tree : window->findChildren<QTreeView *>()) {
            if (tree->isVisible() && tree->currentIndex().isValid() &&
                !tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex())))
                return false;
        }
        return true;
    };
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300 || (!alberiPronti() && timer.elapsed() < 10000)) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

// A window's content with the frame and title bar that a desktop draws around it (a headless
// platform draws none).
QPixmap framed(const QPixmap &content, const QString &title, const QFontMetrics &metrics)
{
    const int bar = metrics.height() + 10;
    QPixmap picture(content.width() + 2, content.height() + bar + 1);
    picture.fill(QColor(90, 90, 90));
    QPainter painter(&picture);
    painter.fillRect(QRect(1, 1, content.width(), bar - 1), QColor(0, 84, 153));
    painter.setPen(Qt::white);
    painter.drawText(QRect(10, 1, content.width() - 40, bar - 1), Qt::AlignVCenter, title);
    painter.drawText(QRect(content.width() - 24, 1, 20, bar - 1), Qt::AlignCenter,
                     QStringLiteral("✕"));
    painter.drawPixmap(1, bar, content);
    return picture;
}

// The program's own message box as it appears on a screen.
QPixmap messagePicture(const Message &message)
{
    platform::MessageBox box = platform::creaMessageBox(message.text, message.style, message.title);
    box.box->show();
    box.box->adjustSize();
    QApplication::processEvents();
    const QPixmap picture = framed(box.box->grab(), box.box->windowTitle(), box.box->fontMetrics());
    box.box->hide();
    return picture;
}

// Where a desktop puts a framed window of `size`: where the program moved it, or else centred
// when it fits well inside the screen and at the screen's top left corner when it does not. A
// window manager keeps the title bar on the screen.
QPoint placeOnScreen(const QWidget *window, QSize size, const QRect &screen)
{
    QPoint at = window->pos();
    if (!window->testAttribute(Qt::WA_Moved)) {
        if (size.width() < screen.width() * 8 / 9 && size.height() < screen.height() * 8 / 9)
            at = screen.center() - QPoint(size.width() / 2, size.height() / 2);
        else
            at = screen.topLeft();
    }
    // The drawn frame is taller than the headless platform's: a window that fits stays whole.
    at.setX(qMin(at.x(), screen.right() + 1 - size.width()));
    at.setY(qMin(at.y(), screen.bottom() + 1 - size.height()));
    return QPoint(qMax(at.x(), screen.left()), qMax(at.y(), screen.top()));
}

} // namespace

void save(QWidget *window, const QString &name)
{
    // A form that the screen showed modally was pictured as the user sees it then: the screen's
    // own picture of it afterwards would only replace that one.
    if (savedNames().contains(name))
        return;
    settle(window);
    const QRect screen = window->screen()->availableGeometry();
    QImage picture(window->screen()->geometry().size(), QImage::Format_RGB32);
    picture.fill(QColor(46, 84, 112)); // the desktop
    QPainter painter(&picture);
    const QPixmap content = window->grab();
    const QPixmap windowPicture = framed(content, window->windowTitle(), window->fontMetrics());
    const QRect windowRect(placeOnScreen(window, windowPicture.size(), screen),
                           windowPicture.size());
    painter.drawPixmap(windowRect.topLeft(), windowPicture);
    QList<Message> &messages = pictureUi().pending;
    if (!messages.isEmpty()) {
        painter.fillRect(picture.rect(), QColor(0, 0, 0, 60)); // the form behind, inactive
        // Centred on the part of the window that shows, each box a little lower and to the
        // right of the one before, as they would stack.
        const QRect over = windowRect.intersected(screen);
        QPoint offset(0, 0);
        for (const Message &message : std::as_const(messages)) {
            const QPixmap box = messagePicture(message);
            QRect at(over.center() - QPoint(box.width() / 2, box.height() / 2) + offset,
                     box.size());
            at.moveTo(qMax(screen.left(), qMin(at.left(), screen.right() - at.width() + 1)),
                      qMax(screen.top(), qMin(at.top(), screen.bottom() - at.height() + 1)));
            painter.fillRect(at.translated(4, 4), QColor(0, 0, 0, 70));
            painter.drawPixmap(at.topLeft(), box);
            offset += QPoint(24, 24);
        }
        messages.clear();
    }
    painter.end();
    QString cut;
    if (!screen.contains(windowRect))
        cut = QStringLiteral("  (tagliata: la finestra è %1 x %2 con la cornice, su uno schermo "
                             "di %3 x %4)")
                  .arg(windowRect.width())
                  .arg(windowRect.height())
                  .arg(screen.width())
                  .arg(screen.height());
    saveImage(picture, name, cut);
}

void saveImage(const QImage &image, const QString &name, const QString &note)
{
    // A printed page is no window: the boxes asked for while it was made (where its PDF went)
    // belong to no screen drawn after it.
    pictureUi().pending.clear();
    savedNames().insert(name);
    const QString file = QDir(outputFolder()).filePath(name + QStringLiteral(".png"));
    if (!image.save(file))
        std::fprintf(stderr, "screenshots: impossibile scrivere %s\n", qPrintable(file));
    else
        std::printf("%s%s\n", qPrintable(file), qPrintable(note));
}

// Whether pictures can be written into `folder`, made when missing; why not otherwise.
QString cartellaNonScrivibile(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("impossibile creare la cartella %1").arg(folder);
    QTemporaryFile prova(QDir(folder).filePath(QStringLiteral(".prova-XXXXXX")));
    if (!prova.open())
        return QStringLiteral("impossibile scrivere nella cartella %1: %2")
            .arg(folder, prova.errorString());
    return {};
}

QString uso()
{
    return QStringLiteral(
        "uso: screenshots CARTELLA [--schermo LARGHEZZAxALTEZZA] [--comuni FILE.json\n"
        "                  [--comuni-sha256 ESADECIMALE]] [SCHERMATA ...]\n"
        "  disegna le schermate del programma, senza display, in CARTELLA/<nome>.png, su uno\n"
        "  schermo di 1024 x 768 se non indicato; CARTELLA relativa parte dalla cartella\n"
        "  corrente, e non può cominciare con -");
}

struct Opzioni
{
    QSize schermo{1024, 768}; // the smallest screen the forms are made for
    QString cartella;
    QString comuni;
    QString comuniSha256;
    QStringList schermate; // none: every screen
};

// Reads the arguments into `opzioni`; returns what is wrong with them, empty when nothing is.
QString leggiArgomenti(const QStringList &arguments, Opzioni &opzioni)
{
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        static const QStringList conValore{QStringLiteral("--schermo"), QStringLiteral("--comuni"),
                                           QStringLiteral("--comuni-sha256")};
        if (!argument.startsWith(QLatin1Char('-'))) {
            positional << argument;
            continue;
        }
        if (!conValore.contains(argument))
            return testing::opzioneSconosciuta({argument});
        if (i + 1 >= arguments.size())
            return QStringLiteral("%1 vuole un valore").arg(argument);
        const QString &valore = arguments.at(++i);
        if (argument == QLatin1String("--schermo")) {
            const QStringList lati = valore.split(QLatin1Char('x'));
            opzioni.schermo =
                lati.size() == 2 ? QSize(lati.at(0).toInt(), lati.at(1).toInt()) : QSize();
            if (opzioni.schermo.width() < 640 || opzioni.schermo.height() < 480)
                return QStringLiteral("--schermo è LARGHEZZAxALTEZZA, almeno 640x480, non %1")
                    .arg(valore);
        } else if (argument == QLatin1String("--comuni")) {
            opzioni.comuni = valore;
        } else {
            opzioni.comuniSha256 = valore;
        }
    }
    if (!opzioni.comuniSha256.isEmpty() && opzioni.comuni.isEmpty())
        return QStringLiteral("--comuni-sha256 va con --comuni FILE.json");
    if (positional.isEmpty())
        return QStringLiteral("manca CARTELLA");
    opzioni.cartella = positional.takeFirst();
    QStringList noti;
    for (const auto &screen : screens())
        noti << screen.first;
    for (const QString &name : std::as_const(positional))
        if (!noti.contains(name))
            return QStringLiteral("nessuna schermata %1; le schermate sono: %2")
                .arg(name, noti.join(' '));
    opzioni.schermate = positional;
    return {};
}

} // namespace screenshots

int main(int argc, char **argv)
{
    // The arguments are read before the platform starts: help and wrong arguments are said
    // in the tool's words, and the screen's size is the platform's.
    QStringList argomenti;
    for (int i = 1; i < argc; ++i)
        argomenti << QString::fromLocal8Bit(argv[i]);
    if (testing::aiutoChiesto(argomenti, screenshots::uso()))
        return 0;
    screenshots::Opzioni opzioni;
    if (const QString errore = screenshots::leggiArgomenti(argomenti, opzioni); !errore.isEmpty())
        return testing::argomentiErrati(QStringLiteral("screenshots"), errore, screenshots::uso());
    // Headless, on a screen of the size asked for.
    const QSize schermo = opzioni.schermo;
    QTemporaryDir platformDir;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const QString config = platformDir.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0,
                           "width": %1, "height": %2, "logicalDpi": 96, "logicalBaseDpi": 96,
                           "dpr": 1}]})")
                           .arg(schermo.width())
                           .arg(schermo.height())
                           .toUtf8());
        file.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    }
    QApplication app(argc, argv);
    platform::fitWindowsWhenShown(); // as the program does: windows fit the screen they open on
    app::caricaTraduzioni();
    // From where the tool was started: the screens are drawn from the fixture's folder.
    screenshots::outputFolder() = QDir(opzioni.cartella).absolutePath();
    if (const QString perche = screenshots::cartellaNonScrivibile(screenshots::outputFolder());
        !perche.isEmpty()) {
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(perche));
        return 1;
    }

    platform::setUserInterface(&screenshots::pictureUi());
    testing::ProgramFolder folder;
    try {
        folder.open();
        testing::apriRapporti(folder);
        if (!opzioni.comuni.isEmpty())
            declaration::caricaComuniDaJson(core::connection(testing::archivio()), opzioni.comuni,
                                            opzioni.comuniSha256.toLatin1());
        testing::creaArchivioDiProva();
        testing::creaFornitoriDiProva();
        app::leggiAccesso(
            testing::archivio()); // as the start-up does, with the screen measured as it does
        int larghezza = 1024, altezza = 768;
        core::setSchermoPiccolo(app::schermoPiccoloTest(larghezza, altezza));
        masterdata::caricaMesiProvince();
        QDir::setCurrent(folder.path());
        for (auto &[name, screen] : screenshots::screens()) {
            if (!opzioni.schermate.isEmpty() && !opzioni.schermate.contains(name))
                continue;
            screenshots::currentScreen() = name;
            screen();
            if (platform::programEnding()) {
                std::fprintf(stderr,
                             "screenshots: il programma si è chiuso mentre era "
                             "mostrata %s\n",
                             qPrintable(name));
                return 1;
            }
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "screenshots: %s\n", error.what());
        return 1;
    }
    platform::setUserInterface(nullptr);
    return 0;
}
