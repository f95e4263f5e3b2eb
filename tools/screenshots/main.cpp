// screenshots OUTDIR [--comuni FILE.json [--comuni-sha256 HEX]] [SCREEN ...]: renders the
// program's screens, headless on a 1024 x 768 screen, on a fixture archive, as
// OUTDIR/<form name>.png.

#include "screenshots/screens.h"

#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "masterdata/anagrafiche.h"
#include "masterdata/comunidati.h"
#include "platform/ui.h"
#include "shell/database.h"
#include "shell/generale.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>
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

struct Message
{
    QString text;
    int style = 0;
    QString title;
};

// Message boxes are not waited on: they are remembered and drawn over the next picture. A modal
// form is a screen of its own: it is pictured under its object name while it is shown.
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
        form->show();
        save(form, form->objectName());
    }
    QString openFileName(const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString folderName(const QString &, const QString &) override { return {}; }
    bool openFolder(const QString &) override { return true; }
    bool startProgram(const QString &, const QStringList &) override { return false; }
    void pause(int) override {}
    void beep() override {}
    [[noreturn]] void endProgram(int exitCode) override { throw platform::ProgramEnded(exitCode); }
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

// Lets a shown window settle: its layout, and what it reads in the background (a folder tree).
void settle()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

// The program's own message box as it appears on a screen: its window frame and title bar are
// drawn here, since a headless platform draws none.
QPixmap messagePicture(const Message &message)
{
    platform::MessageBox box = platform::creaMessageBox(message.text, message.style, message.title);
    box.box->show();
    box.box->adjustSize();
    QApplication::processEvents();
    const QPixmap content = box.box->grab();
    const int bar = box.box->fontMetrics().height() + 10;
    QPixmap picture(content.width() + 2, content.height() + bar + 1);
    picture.fill(QColor(90, 90, 90));
    QPainter painter(&picture);
    painter.fillRect(QRect(1, 1, content.width(), bar - 1), QColor(0, 84, 153));
    painter.setPen(Qt::white);
    painter.drawText(QRect(10, 1, content.width() - 40, bar - 1), Qt::AlignVCenter,
                     box.box->windowTitle());
    painter.drawText(QRect(content.width() - 24, 1, 20, bar - 1), Qt::AlignCenter,
                     QStringLiteral("✕"));
    painter.drawPixmap(1, bar, content);
    box.box->hide();
    return picture;
}

} // namespace

void save(QWidget *window, const QString &name)
{
    settle();
    QPixmap picture = window->grab();
    QList<Message> &messages = pictureUi().pending;
    if (!messages.isEmpty()) {
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor(0, 0, 0, 60)); // the form behind, inactive
        // Each box a little lower and to the right of the one before, as they would stack.
        QPoint offset(0, 0);
        for (const Message &message : std::as_const(messages)) {
            const QPixmap box = messagePicture(message);
            const QPoint at = QPoint((picture.width() - box.width()) / 2,
                                     (picture.height() - box.height()) / 2) +
                              offset;
            painter.fillRect(QRect(at + QPoint(4, 4), box.size()), QColor(0, 0, 0, 70));
            painter.drawPixmap(at, box);
            offset += QPoint(24, 24);
        }
        messages.clear();
    }
    saveImage(picture.toImage(), name);
}

void saveImage(const QImage &image, const QString &name)
{
    const QString file = QDir(outputFolder()).filePath(name + QStringLiteral(".png"));
    if (!image.save(file))
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}

} // namespace screenshots

int main(int argc, char **argv)
{
    // Headless, on a screen of 1024 x 768: the smallest screen the forms are made for.
    QTemporaryDir platformDir;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        const QString config = platformDir.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1024,
                           "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    }
    QApplication app(argc, argv);
    shell::caricaTraduzioni();
    QStringList arguments = app.arguments().mid(1);
    auto option = [&arguments](const QString &name) {
        QString value;
        const qsizetype at = arguments.indexOf(name);
        if (at >= 0 && at + 1 < arguments.size()) {
            value = arguments.at(at + 1);
            arguments.remove(at, 2);
        }
        return value;
    };
    const QString comuni = option(QStringLiteral("--comuni"));
    const QString comuniSha256 = option(QStringLiteral("--comuni-sha256"));
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: screenshots OUTDIR [--comuni FILE.json [--comuni-sha256 HEX]] "
                             "[SCREEN ...]\n");
        return 2;
    }
    screenshots::outputFolder() = arguments.takeFirst();
    QDir().mkpath(screenshots::outputFolder());

    platform::setUserInterface(&screenshots::pictureUi());
    testing::ProgramFolder folder;
    try {
        folder.open();
        if (!comuni.isEmpty())
            masterdata::caricaComuniDaJson(shell::cnArchivio(), comuni, comuniSha256.toLatin1());
        testing::creaArchivioDiProva();
        testing::creaFornitoriDiProva();
        shell::leggiAccesso(); // as the start-up does
        masterdata::caricaMesiProvince();
        QDir::setCurrent(folder.path());
        for (auto &[name, screen] : screenshots::screens()) {
            if (arguments.isEmpty() || arguments.contains(name))
                screen();
        }
    } catch (const platform::ProgramEnded &) {
        std::fprintf(stderr, "screenshots: the program ended while a screen was shown\n");
        return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "screenshots: %s\n", error.what());
        return 1;
    }
    platform::setUserInterface(nullptr);
    return 0;
}
