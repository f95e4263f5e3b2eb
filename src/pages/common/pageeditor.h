#pragma once

#include "declaration/storage/archiviopagine.h"
#include "pages/common/pagedescription.h"
#include "pages/common/pagemodel.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTabWidget;

namespace core {
class Archivio;
}

// The frame every page editor stands on: the window with the drawn page (or two pages on tabs)
// and the boxes of its description, the declaration's key, the information label, the save and
// exit buttons in both sizes, the compact layout, scrolling, minimising, and the save road with
// its dirty check, data check, confirmation, audit stamp and messages. An editor adds only its
// description, its checks and its exit hook.
namespace pages {

// What a save came to. A save that is declined, refused or fails keeps the editor open with
// what was typed; a written one, one with nothing to write and a blocked declaration (whose
// typing can never be stored) let it leave.
enum class EsitoSalvataggio {
    Salvato,         // written and stamped
    NessunaModifica, // nothing changed: nothing written, no message
    Annullato,       // the user declined a confirmation
    Rifiutato,       // a check failed, a box did not convert, the row is missing, a write failed
    Bloccato,        // the declaration is already in a processed supply
};
inline bool salvataggioLascia(EsitoSalvataggio esito)
{
    return esito == EsitoSalvataggio::Salvato || esito == EsitoSalvataggio::NessunaModifica ||
           esito == EsitoSalvataggio::Bloccato;
}

struct EditorSetup
{
    QString formName{};             // "frmPagSTErario"
    QList<PageDescription> pages{}; // one page, or the two tabs of a two-page editor
    QStringList tabCaptions{};      // captions of the tabs of a two-page editor ("P1", "P2")
    int prospetto = 5;              // index of TabelleDB (core::columns::Prospetto)
    TwipsRect pictureInFrame{30, 180, 0, 0}; // where the picture lies in its frame
    int normalWidth = 16905;                 // window width in twips, normal layout
    int compactWidth = 15525;                // and compact layout
    bool exitButtons = true;    // the exit buttons are shown (module pages of ST and SV: no)
    bool saveUnchanged = false; // the save runs also when nothing changed (SX)
    // A module that fails to load while moving between modules: its error is shown and the
    // editor leaves (SV, SY). Otherwise the page stays on the module it showed.
    bool leaveOnFailedMove = false;
    // A save that finds no row warns that the module is not in the archive (SV, SY), instead
    // of the frame's error.
    bool warnMissingModule = false;
};

class PageEditor : public QWidget
{
    Q_OBJECT
public:
    // `archivio`: the archive the editor loads from and saves to; it outlives the editor.
    PageEditor(core::Archivio &archivio, const EditorSetup &setup, QWidget *parent = nullptr);
    ~PageEditor() override;

    const EditorSetup &setup() const { return m_setup; }
    core::Archivio &archivio() const { return m_archivio; }
    virtual bool editoreModuli() const { return false; }
    // The table the editor loads and saves (core::columns::...), and its name in TabelleDB.
    QString tabella() const;
    QString nomeTabelleDB() const;

    // --- What the frame sets (apriPagina) -----------------------------------------------------
    QString tag() const;
    void setTag(const QString &tag);
    // The window caption, and every information label with it.
    void setDidascalia(const QString &caption);
    // The key (Key770) of the declaration being edited.
    qint32 chiave() const { return m_chiave; }
    void setChiave(qint32 chiave) { m_chiave = chiave; }
    // The module being edited: moduliPagina at indexModuli on a module editor, 0 on the front page.
    virtual int moduloCorrente() const { return 0; }

    // --- The contract of every editor -----------------------------------------------------
    // Clears the page and loads it from the database. The default reads the row of the key (and
    // module) whole, fills the page from it (leggiPagina), names the page in the caption,
    // formats the amounts and, on a module editor, takes the snapshot.
    virtual void caricadati();
    // The save road; shows its own messages.
    virtual EsitoSalvataggio memorizzaDati();
    // The editor's data check on the texts of the page (shows its own message); True by default.
    virtual bool controllaDati(const PageModel &page);

    // --- The page as texts ----------------------------------------------------------------
    // A model filled from the boxes, and the boxes filled from a model.
    PageModel modello() const;
    void mostraModello(const PageModel &page);
    // A box (or any control) of the window by its design name.
    QWidget *controllo(const QString &name) const;

    // Runs the leave check of the box that has the focus (the buttons do it before they act).
    void verificaCasellaCorrente();
    // The exit: the editor's exit hook, then the window closes. With `chiedi` (the exit buttons),
    // unsaved changes are first offered for saving, and the user may stay.
    void esci(bool pulsanteNormale, bool chiedi = false);
    // Puts the focus where the tab order of the page begins (the editor is about to open).
    void focusIniziale();
    // A module editor on a declaration already in a processed supply, as it opens: says that it
    // cannot be changed, and its boxes take nothing; moving between modules and leaving still
    // work. False, with nothing shown, when the declaration may be changed.
    bool bloccaSeElaborato();

signals:
    // A module editor stored or deleted a module of the declaration `chiave`: the list of the
    // modules of `prospetto` has changed. The editor leaves next.
    void moduliCambiati(qint32 chiave, int prospetto);
    // The user has left the editor that apriPagina showed on the declaration `chiave`.
    void lasciato(qint32 chiave);

protected:
    // The question when the page holds changes not stored: before a move and before leaving.
    static QString domandaModifiche();
    // The dirty check: no box holds other than its Tag, and the page shows every text as it is
    // stored. A value an earlier version stored in another form than the page keeps (lower case,
    // blanks the page drops) counts as changed, so that a save stores what the page shows.
    bool invariata();
    // The caption suffix a load adds to the Tag (" Frontespizio" on the front page).
    virtual QString didascaliaCaricata() const;
    // The module the load reads: moduloCorrente() here.
    virtual int moduloDaCaricare() const { return moduloCorrente(); }
    // Fills the page from the row read whole (declaration::pagine::leggiRigaIntera); by default
    // through the cell map. What it throws leaves the page as it was.
    virtual void leggiPagina(PageModel &page, const QVariantMap &riga);
    // Adds to or changes the values written by a save (e.g. a column the page does not show);
    // `page` is the page the row was converted from.
    virtual void completaRiga(QVariantMap &row, const PageModel &page) const;
    // How a message names the box that feeds a column (the column name by default).
    virtual QString descrizioneColonna(const QString &column) const;
    // The columns that store a box's text as it stands (its column, for a text or number box
    // stored as text): the box takes no more characters than the narrowest holds.
    virtual QStringList colonneTesto(const PageBox &voce) const;
    // Adds to or changes the texts a load found, before they are shown (boxes without a column).
    virtual void completaPagina(PageModel &) const {}
    // The message of a save that found no row to write.
    virtual void avvisaRigaMancante() const;
    // Keeps the row the page is loaded from, read whole (none: the page loaded no row), so that a
    // save can tell whether another workstation has changed the row since.
    void ricordaCaricata(std::optional<QVariantMap> riga);
    // Before the confirmation questions of a save that is about to write `row`: what the user
    // should know first (the front page: a change that a supply already processed does not hold).
    virtual void primaDelleDomande(const QVariantMap &) {}
    // After a save was written and stamped (ST: the SX recomputation).
    virtual void dopoSalvataggio() {}
    // The exit hook: what the editor does on leaving, before the window closes.
    virtual void allUscita(bool pulsanteNormale);
    // The save button: save, then close unless the save was refused.
    virtual void memorizzaClick();

    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    struct Controls
    {
        QList<QFrame *> frames;         // Frame1 (FramePag1, FramePag2)
        QList<QWidget *> pictures;      // Picture1 (PicturePag1, PicturePag2)
        QList<QScrollBar *> scrollBars; // VScroll1 (VScrollPag1, VScrollPag2)
        QList<QLabel *> infoLabels;     // lbInfo (lbInfoP1, lbInfoP2)
        QTabWidget *tabs = nullptr;     // SSTab1 on a two-page editor
        // Where the page lies in the window: the tabs, or the frame with its scroll bar. In the
        // compact layout it starts under the compact set.
        QWidget *area = nullptr;
        QPushButton *SSC_Memorizza = nullptr;
        QPushButton *SSC_Exit = nullptr;
        QFrame *fraPiccolo = nullptr;
        QPushButton *SSC_MemorizzaPiccolo = nullptr;
        QPushButton *SSC_ExitPiccolo = nullptr;
        QPushButton *cmdUnder0 = nullptr; // cmdUnder(0), in the compact set
        QPushButton *cmdUnder1 = nullptr; // cmdUnder(1), beside the scroll bar
    };
    Controls c;
    // A button in the design's bold face.
    QPushButton *pulsante(QWidget *parent, const QString &name, const QString &caption,
                          const TwipsRect &rect);
    // Lays the compact set out as one row, left to right in the order given, which is also its
    // order for Tab, before the page's boxes.
    void disponiCompatto(const QList<QWidget *> &controlli);

private:
    void costruisci();
    const QList<PageBox> &caselle() const { return m_caselle; } // the boxes of every page
    // The control of the box at `i` of caselle().
    QWidget *controlloCasella(qsizetype i) const;
    void layoutCompatto();
    // The page area under the compact set (compact layout) or at the window's top.
    void disponiArea();
    void scorri(int pagina, int valore);
    // Keeps each scroll bar whole inside a window narrower than designed.
    void barreNellaFinestra();
    void assicuraVisibile(QWidget *now);
    // Asks before leaving a changed page; False when the user stays.
    bool confermaUscita();
    // Narrows every box to the width of the columns it is saved to (on each showing: the front
    // page's box 3 is a surname or a company name as the declaration is).
    void limitaAlleColonne();
    // The column's box brought back to the user after a refusal.
    void mostraCasellaDellaColonna(const QString &column);
    // A module editor on a declaration already in a processed supply: it may not change it.
    // Read as the page opens, before a save's questions and again inside its transaction.
    bool elaborato() const;
    // Whether the page, as its boxes stand, would store in a text column another text than the
    // one loaded: a code stored in lower case or with blanks shows as the page keeps it. Blanks
    // alone are no value either way; a page that does not convert, or that may not be saved,
    // tells nothing here.
    bool formaDiversa() const;
    // Says why a save was not written (`esito` other than Fatto), and what that comes to.
    EsitoSalvataggio rifiutaScrittura(declaration::pagine::Esito esito);

    core::Archivio &m_archivio;
    EditorSetup m_setup;
    QList<PageBox> m_caselle;         // the boxes of every page, each with its rule found
    std::optional<PageModel> m_vuota; // a cleared page of caselle(), its look-up made once
    qint32 m_chiave = 0;
    bool m_uscita = false;
    QWidget *m_primaCasella = nullptr;     // where the tab order of the page begins
    std::optional<QVariantMap> m_caricata; // the row as loaded or last saved, by upper-case name
    bool m_elaborataAlCaricamento = true;  // the declaration was in a processed supply at the load
    mutable QHash<QString, QPointer<QWidget>> m_controlli; // controllo(): the window's widgets
    mutable QList<QPointer<QWidget>> m_controlliCaselle;   // controlloCasella(): by position
};

} // namespace pages
