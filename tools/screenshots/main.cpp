// screenshots OUTDIR [--comuni FILE.json] [SCREEN ...]: renders the program's screens, headless,
// on a fixture archive, as OUTDIR/<form name>.png.

#include "screenshots/screens.h"

#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "masterdata/comunidati.h"
#include "platform/ui.h"
#include "shell/database.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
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

// Message boxes are not waited on: they are remembered and drawn over the next picture.
class PictureUi : public platform::UserInterface
{
public:
    QStringList pending;

    int msgBox(const QString &text, int style, const QString &) override
    {
        pending << text;
        return (style & 0xF) == platform::vbYesNo ? platform::vbYes : platform::vbOK;
    }
    platform::InputBoxResult inputBox(const platform::InputBoxOptions &options) override
    {
        return {options.defaultText, false};
    }
    void showModal(QWidget *form) override { form->show(); }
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

void save(QWidget *window, const QString &name)
{
    window->adjustSize();
    QPixmap picture = window->grab();
    QStringList &messages = pictureUi().pending;
    if (!messages.isEmpty()) {
        QPainter painter(&picture);
        const QRect box(picture.width() / 2 - 220, picture.height() / 2 - 60, 440, 120);
        painter.fillRect(box, QColor(240, 240, 240));
        painter.setPen(Qt::black);
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.drawText(box.adjusted(12, 12, -12, -12), Qt::TextWordWrap | Qt::AlignCenter,
                         messages.join(QStringLiteral("\n")));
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString comuni;
    const qsizetype at = arguments.indexOf(QStringLiteral("--comuni"));
    if (at >= 0 && at + 1 < arguments.size()) {
        comuni = arguments.at(at + 1);
        arguments.remove(at, 2);
    }
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: screenshots OUTDIR [--comuni FILE.json] [SCREEN ...]\n");
        return 2;
    }
    screenshots::outputFolder() = arguments.takeFirst();
    QDir().mkpath(screenshots::outputFolder());

    platform::setUserInterface(&screenshots::pictureUi());
    testing::ProgramFolder folder;
    try {
        folder.open();
        if (!comuni.isEmpty())
            masterdata::caricaComuniDaJson(shell::cnArchivio(), comuni);
        testing::creaArchivioDiProva();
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
