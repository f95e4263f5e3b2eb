#include "platform/qt_ui.h"

#include "platform/placement.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QThread>
#include <QTreeView>
#include <QTimer>
#include <QtMath>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace platform {
namespace {

// A message without a title of its own carries the program's name.
const QString kProgramTitle = QStringLiteral("770/2017 semplificato");

// Set on a form while HiddenWhileWaiting keeps it hidden: its modal show goes on.
const char *const kWaitingHidden = "platformWaitingHidden";

// The list of Qt's file dialog tells a file's size and date in the machine's locale, which may
// well be English while the program speaks Italian, and a folder by a word that Qt's Italian
// translations lack: these three columns are told here, the rest is the dialog's own.
class ColonneFileItaliane : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *file = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (role != Qt::DisplayRole || !file || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex origine = mapToSource(index);
        const QFileInfo info = file->fileInfo(origine);
        switch (index.column()) {
        case 1: // size; a folder has none
            return info.isDir() ? QString()
                                : m_italiano.formattedDataSize(info.size(), 1,
                                                               QLocale::DataSizeTraditionalFormat);
        case 2: // kind: the system's name of the file's type, already Italian
            return info.isDir() ? QStringLiteral("Cartella")
                                : QIdentityProxyModel::data(index, role);
        default: // date modified
            return file->lastModified(origine).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        }
    }

private:
    const QLocale m_italiano{QLocale::Italian, QLocale::Italy};
};

// Masks a text box with a character of the caller's choice instead of the style's own.
class PasswordCharacterStyle : public QProxyStyle
{
public:
    explicit PasswordCharacterStyle(QChar character)
        : m_character(character)
    {
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_character.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_character;
};

// Centres the box on the screen on the axes the caller left at -1, once it has its size.
class PlaceOnShow : public QObject
{
public:
    PlaceOnShow(int left, int top, QObject *parent)
        : QObject(parent)
        , m_left(left)
        , m_top(top)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QWidget *>(watched);
        if (box && event->type() == QEvent::Show) {
            const QScreen *screen =
                box->screen() ? box->screen() : QGuiApplication::primaryScreen();
            const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
            const QSize size = box->frameGeometry().size().expandedTo(box->sizeHint());
            const int x = m_left < 0 ? area.x() + (area.width() - size.width()) / 2 : m_left;
            const int y = m_top < 0 ? area.y() + (area.height() - size.height()) / 2 : m_top;
            box->move(x, y);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int m_left;
    int m_top;
};

// Ends a local event loop when the watched form is hidden. A close request is no end by itself:
// the form may refuse it (to keep unsaved typing), and one it accepts hides it. Minimised, the
// form is told it is hidden too, yet it stays open, with what was typed in it: no end either.
class HideWatcher : public QObject
{
public:
    explicit HideWatcher(QEventLoop *loop)
        : m_loop(loop)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *form = qobject_cast<QWidget *>(watched);
        const bool waiting = watched->property(kWaitingHidden).toBool();
        if (event->type() == QEvent::Hide && !waiting && form && !form->isVisible())
            m_loop->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop *m_loop;
};

// Brings back a form that is minimised while it is shown modally, above the windows it blocks.
void riportaSeRidotta(QWidget *form)
{
    if (!form->isMinimized() || form->property(kWaitingHidden).toBool())
        return;
    form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    form->show();
    form->raise();
    form->activateWindow();
}

// The X server's atom of `nome`, or 0 off X. The program does not link the X library: it takes
// the two calls from the one that Qt's platform plugin has loaded.
quint32 atomoX(const char *nome)
{
#if QT_CONFIG(xcb)
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return 0;
    struct Richiesta
    {
        unsigned int sequence;
    };
    struct Risposta
    {
        quint8 tipo, vuoto;
        quint16 sequenza;
        quint32 lunghezza;
        quint32 atomo;
    };
    using Chiedi = Richiesta (*)(xcb_connection_t *, quint8, quint16, const char *);
    using Leggi = Risposta *(*)(xcb_connection_t *, Richiesta, void **);
    QLibrary xcb(QStringLiteral("xcb"), 1);
    const auto chiedi = reinterpret_cast<Chiedi>(xcb.resolve("xcb_intern_atom"));
    const auto leggi = reinterpret_cast<Leggi>(xcb.resolve("xcb_intern_atom_reply"));
    if (!chiedi || !leggi)
        return 0;
    Risposta *risposta = leggi(
        x11->connection(), chiedi(x11->connection(), 1, quint16(std::strlen(nome)), nome), nullptr);
    const quint32 atomo = risposta ? risposta->atomo : 0;
    std::free(risposta);
    return atomo;
#else
    Q_UNUSED(nome);
    return 0;
#endif
}

// Hands the X events to a RichiamoDaRidotta while the form is shown modally, and brings the
// form back when one asks it. On another platform nothing is told, and the window manager
// brings the form back.
class RichiamoSottoModale : public QAbstractNativeEventFilter
{
public:
    explicit RichiamoSottoModale(QPointer<QWidget> form)
        : m_form(std::move(form))
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || !message || !m_form)
            return false;
        if (!m_richiamo) {
            // Asked once the form has its window: at its first event.
            static const quint32 presaFuoco = atomoX("WM_TAKE_FOCUS");
            m_richiamo.emplace(quint32(m_form->internalWinId()), presaFuoco);
        }
        if (m_richiamo->richiama(message) && m_form->isMinimized()) {
            // Not from inside the platform's own handling of the event.
            QTimer::singleShot(0, m_form.data(), [form = m_form] {
                if (form)
                    riportaSeRidotta(form);
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_form;
    std::optional<RichiamoDaRidotta> m_richiamo;
};

// The text of a message box as much of it as the screen shows, and how wide its lines are.
struct TestoMostrato
{
    QString testo;
    int larghezza = 0;
    bool spezzato = false; // a line must be broken inside a word, which the label cannot do
};

// A message box grows with its text and has no scroll bar: a long one (a circular, a path, a
// file's line) would push the box and its buttons past the screen and take long to lay out. What
// does not fit in about the screen's height is left out, and the box says so.
TestoMostrato testoPerLoSchermo(const QString &text, const QFont &font, const QRect &area)
{
    TestoMostrato mostrato;
    // Narrower than the box's own text, so that its wrapping never makes more lines than these.
    const int larghezza = qMax(200, qMin(area.width() / 2, 500) - 100);
    mostrato.larghezza = larghezza;
    const QFontMetrics metrics(font);
    // Room for the title bar, the buttons, the margins and the note on what is left out.
    const int altezza =
        qMax(metrics.lineSpacing() * 3, area.height() - 200 - 3 * metrics.lineSpacing());
    // No screen shows more characters than this: what lies beyond is not laid out at all.
    const qsizetype maxCaratteri =
        qsizetype(larghezza) * altezza / qMax(1, metrics.averageCharWidth() * metrics.height() / 2);
    QString prova = text.left(maxCaratteri);
    // The box breaks its lines at line ends; a layout breaks at the line separator.
    prova.replace(QLatin1Char('\n'), QChar::LineSeparator).replace(QLatin1Char('\r'), u' ');
    QTextLayout layout(prova, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<std::pair<qsizetype, qsizetype>> righe;
    qreal y = 0;
    bool tagliato = prova.size() < text.size();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(larghezza);
        if (y + line.height() > altezza) {
            tagliato = true;
            break;
        }
        y += line.height();
        righe.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();
    // A line that ends where the box could not break (inside a word).
    QTextBoundaryFinder interruzioni(QTextBoundaryFinder::Line, prova);
    const auto spezzata = [&](const std::pair<qsizetype, qsizetype> &riga) {
        const qsizetype fine = riga.first + riga.second;
        if (fine >= prova.size())
            return false;
        // A line that fills the width up to a line end is whole: the line end comes next.
        if (prova.at(fine) == QChar::LineSeparator ||
            (fine > 0 && prova.at(fine - 1) == QChar::LineSeparator))
            return false;
        interruzioni.setPosition(fine);
        return !interruzioni.isAtBoundary();
    };
    mostrato.spezzato = std::any_of(righe.cbegin(), righe.cend(), spezzata);
    if (!tagliato) {
        mostrato.testo = text;
        return mostrato;
    }
    // No character is added or changed inside what is shown: a path or a code copied from the
    // box is the one the program wrote.
    mostrato.testo = text.left(righe.isEmpty() ? 0 : righe.last().first + righe.last().second) +
                     QStringLiteral("\n[...]\n(Testo troppo lungo per lo schermo: mostrato in "
                                    "parte.)");
    return mostrato;
}

// The text of a box whose lines break inside a word (a long path): a label would run past the
// box or need line ends put into the text, so the text stands in a field that breaks its lines
// anywhere on the screen only, and gives it back whole when selected and copied. It takes the
// label's place whenever the box lays itself out again (a check box added after it).
class CampoTesto : public QObject
{
public:
    CampoTesto(QMessageBox &box, const QString &testo, int larghezza)
        : QObject(&box)
        , m_box(box)
        , m_campo(new QTextEdit(&box))
    {
        m_campo->setObjectName(QStringLiteral("testoMessaggio"));
        m_campo->setReadOnly(true);
        m_campo->setAcceptRichText(false);
        m_campo->setPlainText(testo);
        m_campo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Only a click takes the focus: Enter and Esc stay with the box's buttons.
        m_campo->setFocusPolicy(Qt::ClickFocus);
        m_campo->setFrameShape(QFrame::NoFrame);
        m_campo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_campo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_campo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_campo->setLineWrapMode(QTextEdit::FixedPixelWidth);
        m_campo->setLineWrapColumnOrWidth(larghezza);
        m_campo->viewport()->setAutoFillBackground(false);
        m_campo->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
        QTextDocument *documento = m_campo->document();
        documento->setDocumentMargin(0);
        documento->setTextWidth(larghezza);
        m_campo->setFixedSize(larghezza, qCeil(documento->size().height()));
        box.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_box && event->type() == QEvent::Show)
            colloca();
        return false;
    }

private:
    void colloca()
    {
        auto *label = m_box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        auto *griglia = qobject_cast<QGridLayout *>(m_box.layout());
        if (!label || !griglia)
            return;
        const int posto = griglia->indexOf(label);
        if (posto < 0 || griglia->indexOf(m_campo) >= 0)
            return;
        int riga = 0, colonna = 0, righe = 0, colonne = 0;
        griglia->getItemPosition(posto, &riga, &colonna, &righe, &colonne);
        label->hide();
        griglia->addWidget(m_campo, riga, colonna, righe, colonne);
    }

    QMessageBox &m_box;
    QTextEdit *m_campo;
};

} // namespace

bool RichiamoDaRidotta::richiama(const void *evento)
{
    // The first byte of every X event is its type; the top bit marks one sent by a client. The
    // mouse comes through the input extension, as a generic event whose own type (the 16 bits at
    // byte 8) is that of the core event. Windows are 32 bits at byte 4 (8 for a map or unmap).
    constexpr quint8 KeyPress = 2, ButtonPress = 4, FocusIn = 9, FocusOut = 10, UnmapNotify = 18,
                     MapNotify = 19, ClientMessage = 33, GenericEvent = 35;
    constexpr quint16 TouchBegin = 18;
    constexpr quint8 NotifyNormal = 0, NotifyWhileGrabbed = 3, NotifyNonlinearVirtual = 4;
    const auto *byte = static_cast<const quint8 *>(evento);
    const auto parola = [byte](int da) {
        quint32 valore = 0;
        std::memcpy(&valore, byte + da, sizeof valore);
        return valore;
    };
    switch (byte[0] & 0x7f) {
    case KeyPress:
    case ButtonPress:
        m_attesa = Attesa::Nessuna;
        return true;
    case GenericEvent: {
        quint16 proprio = 0;
        std::memcpy(&proprio, byte + 8, sizeof proprio);
        if (proprio != KeyPress && proprio != ButtonPress && proprio != TouchBegin)
            return false;
        m_attesa = Attesa::Nessuna;
        return true;
    }
    case UnmapNotify:
        // Minimised with the focus, the form has the window manager hand the focus on.
        if (parola(8) == m_modulo && m_fuocoAlModulo)
            m_attesa = Attesa::Fuoco;
        return false;
    case MapNotify:
        if (parola(8) == m_modulo)
            m_attesa = Attesa::Nessuna;
        return false;
    case FocusIn:
    case FocusOut: {
        // The focus put on the window itself, not the one the pointer merely stands in.
        const quint8 dettaglio = byte[1];
        const quint8 modo = byte[8];
        if (dettaglio > NotifyNonlinearVirtual ||
            (modo != NotifyNormal && modo != NotifyWhileGrabbed))
            return false;
        if (parola(4) == m_modulo) {
            m_fuocoAlModulo = (byte[0] & 0x7f) == FocusIn;
            return false;
        }
        if ((byte[0] & 0x7f) == FocusOut)
            return false;
        if (m_attesa == Attesa::Fuoco) {
            m_attesa = Attesa::Presa;
            return false;
        }
        return true;
    }
    case ClientMessage:
        if (byte[1] != 32 || m_presaFuoco == 0 || parola(12) != m_presaFuoco ||
            parola(4) == m_modulo)
            return false;
        if (m_attesa != Attesa::Nessuna) {
            m_attesa = Attesa::Nessuna;
            return false;
        }
        return true;
    default:
        return false;
    }
}

std::unique_ptr<QFileDialog> creaDialogoFile(const QString &caption, const QString &folder,
                                             const QString &filter, QWidget *parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, caption, folder, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog only: a desktop's dialog speaks the desktop's language.
    dialog->setProxyModel(new ColonneFileItaliane(dialog.get()));
    // The size, the kind and the date are shown whole, not cut to the columns' first widths.
    auto *elenco = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *file = dialog->findChild<QFileSystemModel *>();
    if (elenco && file)
        QObject::connect(file, &QFileSystemModel::directoryLoaded, elenco, [elenco] {
            for (int colonna : {1, 2, 3})
                elenco->resizeColumnToContents(colonna);
        });
    return dialog;
}

MessageBox creaMessageBox(const QString &text, int style, const QString &title, QWidget *parent)
{
    MessageBox message;
    message.box = std::make_unique<QMessageBox>(parent);
    QMessageBox &box = *message.box;
    // Texts come from the site and from the archive too: a tag in them is shown, never obeyed.
    box.setTextFormat(Qt::PlainText);
    const QScreen *screen =
        parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const TestoMostrato mostrato = testoPerLoSchermo(
        text, box.font(), screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
    box.setText(mostrato.testo);
    if (mostrato.spezzato)
        new CampoTesto(box, mostrato.testo, mostrato.larghezza);
    box.setWindowTitle(title.isEmpty() ? kProgramTitle : title);
    switch (style & 0x70) {
    case vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Button
    {
        QString caption;
        int answer;
    };
    QList<Button> buttons;
    switch (style & 0x7) {
    case 1:
        buttons = {{"OK", vbOK}, {"Annulla", vbCancel}};
        break;
    case 2:
        buttons = {{"Interrompi", vbAbort}, {"Riprova", vbRetry}, {"Ignora", vbIgnore}};
        break;
    case 3:
        buttons = {{"Sì", vbYes}, {"No", vbNo}, {"Annulla", vbCancel}};
        break;
    case 4:
        buttons = {{"Sì", vbYes}, {"No", vbNo}};
        break;
    case 5:
        buttons = {{"Riprova", vbRetry}, {"Annulla", vbCancel}};
        break;
    default:
        buttons = {{"OK", vbOK}};
        break;
    }
    for (const Button &b : buttons) {
        // Esc answers "Annulla" where the box has it.
        const bool annulla = b.answer == vbCancel;
        message.buttons << box.addButton(b.caption, annulla ? QMessageBox::RejectRole
                                                            : QMessageBox::AcceptRole);
        message.answers << b.answer;
        if (annulla)
            box.setEscapeButton(message.buttons.last());
    }
    const int defaultIndex = qMin<int>((style & 0x300) >> 8, int(buttons.size()) - 1);
    box.setDefaultButton(message.buttons.at(defaultIndex));
    return message;
}

namespace {

class QtUserInterface : public UserInterface
{
public:
    int msgBox(const QString &text, int style, const QString &title) override
    {
        return mostra(creaMessageBox(text, style, title, QApplication::activeWindow()));
    }

    Risposta chiedi(const Domanda &domanda) override
    {
        if (domanda.beep)
            beep();
        MessageBox message = creaMessageBox(domanda.testo, domanda.stile, domanda.titolo,
                                            QApplication::activeWindow());
        QCheckBox *aTutte = nullptr;
        if (domanda.offriATutte) {
            aTutte = new QCheckBox(testoATutte());
            aTutte->setObjectName(QStringLiteral("aTutte"));
            message.box->setCheckBox(aTutte);
        }
        Risposta risposta;
        risposta.risposta = mostra(std::move(message), &risposta.aTutte, aTutte);
        return risposta;
    }

    static int mostra(MessageBox message, bool *aTutte = nullptr, QCheckBox *casella = nullptr)
    {
        message.box->exec();
        if (aTutte && casella)
            *aTutte = casella->isChecked();
        const qsizetype clicked =
            message.buttons.indexOf(qobject_cast<QPushButton *>(message.box->clickedButton()));
        if (clicked < 0) // closed with Esc or the title bar: the cancel-like answer
            return message.answers.size() == 1 ? vbOK : message.answers.last();
        return message.answers.at(clicked);
    }

    InputBoxResult inputBox(const InputBoxOptions &options) override
    {
        std::unique_ptr<QDialog> dialog(createInputBox(options, QApplication::activeWindow()));
        InputBoxResult result;
        result.accepted = dialog->exec() == QDialog::Accepted;
        if (result.accepted)
            result.text = dialog->findChild<QLineEdit *>(QStringLiteral("testo"))->text();
        return result;
    }

    void showModal(QWidget *form) override
    {
        fitToScreen(form);
        QPointer<QWidget> guard(form);
        // The windows under a modal form take no input; one of them activated (a click on it,
        // the window manager's choice) brings back the form when it was minimised: a desktop
        // without a task bar has no other way to it.
        QObject riportatore;
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &riportatore,
                         [guard](QWindow *attivata) {
                             if (guard && attivata && attivata != guard->windowHandle())
                                 riportaSeRidotta(guard);
                         });
        RichiamoSottoModale richiamo(guard);
        qApp->installNativeEventFilter(&richiamo);
        const auto togli = qScopeGuard([&richiamo] { qApp->removeNativeEventFilter(&richiamo); });
        if (auto *dialog = qobject_cast<QDialog *>(form)) {
            dialog->exec();
            return;
        }
        QEventLoop loop;
        HideWatcher watcher(&loop);
        form->installEventFilter(&watcher);
        QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
        if (form->isVisible())
            loop.exec(QEventLoop::DialogExec);
        if (guard) {
            guard->removeEventFilter(&watcher);
            guard->setWindowModality(Qt::NonModal);
        }
    }

    QString openFileName(const QString &caption, const QString &folder,
                         const QString &filter) override
    {
        const std::unique_ptr<QFileDialog> dialog =
            creaDialogoFile(caption, folder, filter, QApplication::activeWindow());
        if (dialog->exec() != QDialog::Accepted)
            return {};
        return dialog->selectedFiles().value(0);
    }

    bool openFolder(const QString &path) override
    {
        // The desktop's opener runs by itself: nothing waits for it to find a file manager, so
        // the answer is only whether it started.
        const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (opener.isEmpty())
            return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return QProcess::startDetached(opener, {path});
    }

    bool startProgram(const QString &program, const QStringList &arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }

    void pause(int milliseconds) override { QThread::msleep(qMax(0, milliseconds)); }

    void beep() override { QApplication::beep(); }

    void endProgram(int exitCode) override
    {
        // Open files and databases are closed by the caller; the callers return to the event
        // loop, which ends, and main returns: destructors run as on any other end.
        QCoreApplication::exit(exitCode);
    }
};

} // namespace

QDialog *createInputBox(const InputBoxOptions &options, QWidget *parent)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("inputBox"));
    dialog->setWindowTitle(options.title.isEmpty() ? kProgramTitle : options.title);

    auto *prompt = new QLabel(options.prompt, dialog);
    prompt->setObjectName(QStringLiteral("prompt"));
    prompt->setTextFormat(Qt::PlainText);
    prompt->setWordWrap(true);
    prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    prompt->setMinimumWidth(240);
    if (!options.fontName.isEmpty() || options.fontSize > 0) {
        QFont font = prompt->font();
        if (!options.fontName.isEmpty())
            font.setFamily(options.fontName);
        if (options.fontSize > 0)
            font.setPointSize(options.fontSize);
        prompt->setFont(font);
    }

    auto *text = new QLineEdit(options.defaultText, dialog);
    text->setObjectName(QStringLiteral("testo"));
    if (options.password) {
        text->setEchoMode(QLineEdit::Password);
        if (!options.passwordCharacter.isNull()) {
            auto *style = new PasswordCharacterStyle(options.passwordCharacter);
            style->setParent(text);
            text->setStyle(style);
        }
    }
    // The default text is selected, so that typing replaces it.
    text->selectAll();

    auto *buttons = new QDialogButtonBox(Qt::Vertical, dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    if (options.textColor.isValid() || options.backColor.isValid()) {
        QPalette palette = dialog->palette();
        if (options.textColor.isValid()) {
            palette.setColor(QPalette::WindowText, options.textColor);
            palette.setColor(QPalette::ButtonText, options.textColor);
        }
        if (options.backColor.isValid()) {
            palette.setColor(QPalette::Window, options.backColor);
            palette.setColor(QPalette::Button, options.backColor);
        }
        dialog->setPalette(palette);
        // The text box keeps the colours of a text box.
        text->setPalette(QApplication::palette(text));
    }

    auto *layout = new QGridLayout(dialog);
    layout->addWidget(prompt, 0, 0);
    layout->addWidget(buttons, 0, 1);
    layout->addWidget(text, 1, 0, 1, 2);
    layout->setRowStretch(0, 1);
    text->setFocus();
    dialog->installEventFilter(new PlaceOnShow(options.left, options.top, dialog));
    return dialog;
}

UserInterface &qtUserInterface()
{
    static QtUserInterface instance;
    return instance;
}

HiddenWhileWaiting::HiddenWhileWaiting(QWidget *form)
    : m_form(form)
    // The form is on screen while the user starts a command from it, whatever state the
    // platform last told (a window restored from the task bar may still read as minimised).
    , m_stato(form->windowState() & ~Qt::WindowMinimized)
{
    m_form->setProperty(kWaitingHidden, true);
    m_form->hide();
}

HiddenWhileWaiting::~HiddenWhileWaiting()
{
    if (!m_form)
        return;
    // As it was before the command: never minimised, where no task bar may bring it back.
    m_form->setWindowState(m_stato);
    m_form->show();
    m_form->setProperty(kWaitingHidden, false);
}

void fitToScreen(QWidget *form)
{
    if (!form || !form->isWindow())
        return;
    QWidget *parent = form->parentWidget() ? form->parentWidget()->window() : nullptr;
    if (!parent || !parent->isVisible())
        parent = QApplication::activeWindow();
    if (parent == form || (parent && !parent->isVisible()))
        parent = nullptr;
    const QScreen *screen = parent && parent->screen() ? parent->screen() : form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The window manager's frame: as the platform tells it, or as the parent has it; before
    // a window manager has framed anything, about a title bar and thin borders.
    form->winId();
    QMargins margini = form->windowHandle() ? form->windowHandle()->frameMargins() : QMargins();
    if (margini.isNull() && parent && parent->windowHandle())
        margini = parent->windowHandle()->frameMargins();
    const QMargins conTitolo(4, 32, 4, 4);
    if (margini.isNull())
        margini = conTitolo;
    const auto esternoDi = [&area](const QMargins &m) {
        return QSize(m.left() + m.right(), m.top() + m.bottom()).boundedTo(area.size() / 4);
    };
    const QSize frame = esternoDi(margini);
    // The size leaves room for a title bar of a usual height even where none is told (a
    // headless platform): a window a little smaller than the screen loses nothing.
    const QSize spazio =
        area.size() - esternoDi(margini.top() < conTitolo.top() ? conTitolo : margini);
    QSize size = form->testAttribute(Qt::WA_Resized) ? form->size() : form->sizeHint();
    size = size.expandedTo(form->minimumSize()).boundedTo(form->maximumSize());
    if (size.width() > spazio.width() || size.height() > spazio.height()) {
        size = size.boundedTo(spazio);
        form->setMinimumSize(form->minimumSize().boundedTo(size));
        form->resize(size);
    }
    if (form->testAttribute(Qt::WA_Moved))
        return; // the window's own code placed it
    const QRect sopra = parent ? parent->frameGeometry() : area;
    const QSize esterno = size + frame;
    QPoint pos(sopra.x() + (sopra.width() - esterno.width()) / 2,
               sopra.y() + (sopra.height() - esterno.height()) / 2);
    pos.setX(qBound(area.left(), pos.x(), qMax(area.left(), area.right() + 1 - esterno.width())));
    pos.setY(qBound(area.top(), pos.y(), qMax(area.top(), area.bottom() + 1 - esterno.height())));
    // `pos` is where the frame goes. move() takes a window's frame corner only once the platform
    // has told the frame; before (a window not yet framed by the window manager) it places the
    // inside there, and the title bar would stand above the screen.
    const QMargins detti = form->windowHandle() ? form->windowHandle()->frameMargins() : QMargins();
    form->move(pos + QPoint(margini.left() - detti.left(), margini.top() - detti.top()));
}

namespace {

class FitWhenShown : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *window = qobject_cast<QWidget *>(watched);
        if (!window || !window->isWindow() || window->windowType() != Qt::Window ||
            qobject_cast<QDialog *>(window) || window->property("fittedToScreen").toBool())
            return false;
        window->setProperty("fittedToScreen", true);
        fitToScreen(window);
        return false;
    }
};

} // namespace

void fitWindowsWhenShown()
{
    static FitWhenShown *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new FitWhenShown;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

} // namespace platform
