// bench_importa [N] [--seed S] [--runs R]: imports the supply file of a generated archive of N
// declarations (default 3,000) into an empty archive, with the tidying after it (what the user
// waits for), in turn with its floor, written with SQLite's C API into another empty archive: the
// file read in blocks as the import reads it; every field of records B, D and I parsed into a
// typed value (a number where the field is one, else a text); each row inserted whole, its empty
// cells as the import fills them, with one prepared statement per table in one transaction; then
// the tidy's reads and writes of the same rows: every value of the tables it reads (ST, SV and
// SX) read once, and the SX cells that its computation writes written back once per declaration.

#include "core/columns.h"
#include "core/riparazione.h"
#include "declaration/import/importazione.h"
#include "declaration/supply/tracciati.h"
#include "lib/bench.h"
#include "lib/fornitura_generata.h"
#include "lib/programfolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A cell's value as the floor binds it.
struct Valore
{
    // Only the member that matches tipo is bound by inserisci; a default Valore binds as NULL.
    enum Tipo { Nullo, Intero, Reale, Testo } tipo = Nullo;
    qint64 intero = 0;
    double reale = 0;
    std::string testo;
};

// Strips only spaces, not tabs or line ends, and returns a view into the caller's bytes, so it is
// only valid while they are; an all-blank field gives an empty view.
std::string_view pulito(std::string_view testo)
{
    while (!testo.empty() && testo.front() == ' ')
        testo.remove_prefix(1);
    while (!testo.empty() && testo.back() == ' ')
        testo.remove_suffix(1);
    return testo;
}

// A field read as its value: digits as a whole number, digits with a decimal comma as a real,
// anything else as text.
Valore valoreDi(std::string_view campo)
{
    // The scan allows one leading minus and one comma that is not the first character. For example
    // "  0012 " gives the whole number 12, "-3,50" finds the comma at 2 and gives the real -3.5,
    // while "1,2,3" and ",5" stop the scan and stay text.
    const std::string_view t = pulito(campo);
    Valore v;
    bool cifre = !t.empty();
    qsizetype virgola = -1;
    for (size_t i = 0; i < t.size() && cifre; ++i) {
        if (t[i] == ',' && virgola < 0 && i > 0)
            virgola = qsizetype(i);
        else if ((t[i] < '0' || t[i] > '9') && !(i == 0 && t[i] == '-'))
            cifre = false;
    }
    // Eighteen digits always fit in a qint64, so strtoll cannot overflow here; a lone "-" also
    // passes the scan and parses as 0.
    if (cifre && virgola < 0 && t.size() <= 18) {
        v.tipo = Valore::Intero;
        v.intero = std::strtoll(std::string(t).c_str(), nullptr, 10);
    } else if (cifre) {
        std::string punto(t);
        punto[size_t(virgola)] = '.';
        v.tipo = Valore::Reale;
        v.reale = std::strtod(punto.c_str(), nullptr);
    } else {
        v.tipo = Valore::Testo;
        // An empty or all-blank field becomes the text " ", not NULL, so blank cells are never
        // stored as NULL by this path.
        v.testo.assign(t.empty() ? std::string_view(" ") : t);
    }
    return v;
}

// A table of the floor's archive: its columns, what the import puts in an empty one, and the
// INSERT of all of them.
struct TabellaC
{
    // Keys are upper-cased so posizione finds a column whatever the case of the name asked;
    // recordD looks up the record's codes as they stand, so those match only in upper case.
    QHash<QByteArray, int> indice; // upper-case name -> position
    // One value per column in table order: the start of every new row of the table.
    std::vector<Valore> vuoti;
    // Owned by Pavimento, whose destructor finalizes it; copying a TabellaC does not duplicate the
    // statement.
    sqlite3_stmt *inserisci = nullptr;
    int posizione(const char *nome) const { return indice.value(QByteArray(nome).toUpper(), -1); }
};

class Pavimento
{
public:
    // Each B-record field gets its zero-based start (the layout counts from 1), its length and its
    // front-page column, or -1 where the front page has no column of that name.
    explicit Pavimento(sqlite3 *db)
        : m_db(db)
    {
        for (const QString &nome :
             {core::columns::Testa, core::columns::STErario, core::columns::STRegioni,
              core::columns::SVComuni, core::columns::SX, core::columns::SY})
            m_tabelle.emplace(nome, tabella(nome));
        const TabellaC &testa = m_tabelle.at(core::columns::Testa);
        for (const declaration::supply::Campo &campo : declaration::supply::TracciatoB())
            m_campiB.push_back({campo.posizioneCampo - 1, campo.lunghezzaCampo,
                                testa.posizione(campo.nomeCampo.toLatin1().constData())});
    }
    // SQLite refuses to close a connection that still has prepared statements, so each INSERT is
    // finalized here.
    ~Pavimento()
    {
        for (auto &[nome, t] : m_tabelle)
            sqlite3_finalize(t.inserisci);
    }

    void importa(const QString &path)
    {
        // The whole import is one transaction, so each insert does not pay its own commit.
        testing::eseguiC(m_db, "BEGIN");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("the supply file cannot be read");
        std::string dati;
        std::vector<char> blocco(1 << 20);
        size_t inizio = 0;
        for (;;) {
            const qint64 letti = file.read(blocco.data(), qint64(blocco.size()));
            // A last piece of the file with no newline after it is never handed to riga.
            if (letti <= 0)
                break;
            // Drops the lines already handled before the new block is added, so dati holds only
            // the unfinished line plus the new block; each view passed to riga is used only during
            // that call.
            dati.erase(0, inizio);
            inizio = 0;
            dati.append(blocco.data(), size_t(letti));
            for (size_t fine; (fine = dati.find('\n', inizio)) != std::string::npos;
                 inizio = fine + 1)
                riga(std::string_view(dati).substr(inizio, fine + 1 - inizio));
        }
        // Without this the module being built when the file ends would never be inserted.
        chiudiModulo();
        testing::eseguiC(m_db, "COMMIT");
    }

    // The tidy's reads of the rows, and its SX writes.
    void riordina()
    {
        // Reads and writes share one transaction, as in importa.
        testing::eseguiC(m_db, "BEGIN");
        testing::leggiTabelleC(m_db, {core::columns::STErario, core::columns::STRegioni,
                                      core::columns::SVComuni, core::columns::SX});
        // The sixteen SX cells that the update rewrites, bound in this order as parameters 1 to
        // 16.
        static const char *const celle[] = {"SX001001", "SX001002", "SX001003", "SX004002",
                                            "SX004003", "SX004004", "SX004006", "SX004007",
                                            "SX032001", "SX032002", "SX033001", "SX033002",
                                            "SX047001", "SX047002", "SX047003", "SX047004"};
        QStringList leggi, scrivi;
        for (const char *cella : celle) {
            leggi << QStringLiteral("[%1]").arg(QLatin1String(cella));
            scrivi << QStringLiteral("[%1] = ?").arg(QLatin1String(cella));
        }
        testing::Istruzione lettura(m_db, "SELECT [Key770], [Modulo], " + leggi.join(", ") +
                                              " FROM [770SX] ORDER BY [Key770], [Modulo]");
        testing::Istruzione scrittura(m_db, "UPDATE [770SX] SET " + scrivi.join(", ") +
                                                " WHERE [Key770] = ? AND [Modulo] = ?");
        sqlite3_stmt *l = lettura.handle();
        sqlite3_stmt *s = scrittura.handle();
        const int n = int(std::size(celle));
        qint64 ultima = -1;
        // Rows come in key and module order, so only the first module of each declaration is read
        // and written back once.
        while (sqlite3_step(l) == SQLITE_ROW) {
            const qint64 key = sqlite3_column_int64(l, 0);
            if (key == ultima)
                continue;
            ultima = key;
            for (int i = 0; i < n; ++i)
                sqlite3_bind_double(s, i + 1, sqlite3_column_double(l, i + 2));
            sqlite3_bind_int64(s, n + 1, key);
            // Key and module are the last two parameters, after the sixteen cells, to match the
            // WHERE clause.
            sqlite3_bind_int64(s, n + 2, sqlite3_column_int64(l, 1));
            if (sqlite3_step(s) != SQLITE_DONE)
                throw std::runtime_error("the SX write failed");
            // The bindings outlive the reset, but every parameter is bound again on the next row.
            sqlite3_reset(s);
        }
        sqlite3_reset(l);
        testing::eseguiC(m_db, "COMMIT");
    }

private:
    struct CampoB
    {
        int inizio;
        int lunghezza;
        int colonna;
    };

    TabellaC tabella(const QString &nome)
    {
        TabellaC t;
        // Column positions follow the table's declared order, so indice, vuoti and the INSERT's
        // parameters all line up by position.
        testing::Istruzione info(m_db, "SELECT name, type FROM pragma_table_info('" + nome + "')");
        QStringList colonne;
        while (sqlite3_step(info.handle()) == SQLITE_ROW) {
            const QString colonna = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(info.handle(), 0)));
            const QString tipo = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(info.handle(), 1)));
            t.indice.insert(colonna.toUpper().toLatin1(), int(colonne.size()));
            colonne << "[" + colonna + "]";
            Valore vuoto;
            // With no restored value the empty cell stays NULL; a text value stays text, and any
            // other is stored as a whole number.
            if (const std::optional<QVariant> v = core::valoreRipristinato(tipo)) {
                if (v->typeId() == QMetaType::QString) {
                    vuoto.tipo = Valore::Testo;
                    vuoto.testo = v->toString().toStdString();
                } else {
                    vuoto.tipo = Valore::Intero;
                    vuoto.intero = v->toLongLong();
                }
            }
            t.vuoti.push_back(vuoto);
        }
        sqlite3_reset(info.handle());
        const QByteArray sql = ("INSERT INTO [" + nome + "] (" + colonne.join(", ") + ") VALUES (" +
                                QStringList(colonne.size(), "?").join(", ") + ")")
                                   .toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &t.inserisci, nullptr) != SQLITE_OK)
            throw std::runtime_error("the floor's insert cannot be prepared");
        return t;
    }

    void riga(std::string_view r)
    {
        // Lines are counted with their newline; shorter ones are skipped without closing the
        // module being built.
        if (r.size() < 1898)
            return;
        switch (r[0]) {
        case 'B':
            recordB(r);
            break;
        case 'D':
        case 'I':
            recordD(r);
            break;
        // Any other record type closes the module being built, so its row is written before
        // whatever follows.
        default:
            chiudiModulo();
            break;
        }
    }

    void recordB(std::string_view r)
    {
        // Closing first writes the previous declaration's last module under its own key before
        // m_chiave moves on.
        chiudiModulo();
        TabellaC &testa = m_tabelle.at(core::columns::Testa);
        std::vector<Valore> valori = testa.vuoti;
        for (const CampoB &campo : m_campiB) {
            Valore v = valoreDi(r.substr(size_t(campo.inizio), size_t(campo.lunghezza)));
            if (campo.colonna >= 0)
                valori[size_t(campo.colonna)] = std::move(v);
        }
        // Keys are handed out in file order, 1 for the first B record, 2 for the second, and so
        // on.
        ++m_chiave;
        valori[size_t(testa.posizione("Key770"))] = {Valore::Intero, m_chiave, 0, {}};
        valori[size_t(testa.posizione("NumInvio"))] = {Valore::Intero, 0, 0, {}};
        inserisci(testa, valori);
        // Taken after the insert and kept for the D records that follow, which put it in the
        // header cell of ST and SV modules.
        m_cf = std::string(pulito(r.substr(1, 16)));
    }

    void recordD(std::string_view r)
    {
        const std::string_view prefisso = r.substr(89, 2);
        const Valore letto = valoreDi(r.substr(17, 8));
        const int modulo = letto.tipo == Valore::Intero ? int(letto.intero) : 0;
        const QString *nome = &core::columns::SX;
        const char *testata = nullptr;
        if (r[0] == 'I') {
            nome = &core::columns::SY;
        } else if (prefisso == "SV") {
            nome = &core::columns::SVComuni;
            testata = "SV001001";
        } else if (prefisso == "ST") {
            // The three digits after ST choose the table, for example 012 goes to STErario and 015
            // to STRegioni; a non-numeric value keeps intero at 0 and so goes to STErario.
            nome = valoreDi(r.substr(91, 3)).intero <= 13 ? &core::columns::STErario
                                                          : &core::columns::STRegioni;
            testata = "ST001001";
        }
        TabellaC &t = m_tabelle.at(*nome);
        // A record of the module being read continues its row.
        if (!(m_modulo && m_tabella == &t && m_numero == modulo)) {
            chiudiModulo();
            m_tabella = &t;
            m_numero = modulo;
            m_modulo = t.vuoti;
            (*m_modulo)[size_t(t.posizione("Key770"))] = {Valore::Intero, m_chiave, 0, {}};
            (*m_modulo)[size_t(t.posizione("Modulo"))] = {Valore::Intero, modulo, 0, {}};
            if (testata)
                (*m_modulo)[size_t(t.posizione(testata))] = {Valore::Testo, 0, 0, m_cf};
        }
        // Each slot is an 8-byte code and a 16-byte value; from offset 89 up to 1889 that is at
        // most 75 slots, and the first blank code ends the list.
        for (size_t s = 89; s + 24 <= 1889; s += 24) {
            const std::string_view codice = pulito(r.substr(s, 8));
            if (codice.empty())
                break;
            const int colonna =
                t.indice.value(QByteArray(codice.data(), qsizetype(codice.size())), -1);
            if (colonna >= 0)
                (*m_modulo)[size_t(colonna)] = valoreDi(r.substr(s + 8, 16));
        }
    }

    void chiudiModulo()
    {
        if (m_modulo)
            inserisci(*m_tabella, *m_modulo);
        // Resetting makes a second call do nothing, so recordB and riga can close freely.
        m_modulo.reset();
    }

    void inserisci(TabellaC &t, const std::vector<Valore> &valori)
    {
        sqlite3_stmt *s = t.inserisci;
        for (size_t i = 0; i < valori.size(); ++i) {
            const Valore &v = valori[i];
            const int p = int(i) + 1;
            switch (v.tipo) {
            case Valore::Nullo:
                sqlite3_bind_null(s, p);
                break;
            case Valore::Intero:
                sqlite3_bind_int64(s, p, v.intero);
                break;
            case Valore::Reale:
                sqlite3_bind_double(s, p, v.reale);
                break;
            case Valore::Testo:
                // SQLITE_STATIC is enough because valori outlives the step below; the statement is
                // reset right after it.
                sqlite3_bind_text(s, p, v.testo.data(), int(v.testo.size()), SQLITE_STATIC);
                break;
            }
        }
        if (sqlite3_step(s) != SQLITE_DONE)
            throw std::runtime_error(std::string("the floor's insert failed: ") +
                                     sqlite3_errmsg(m_db));
        sqlite3_reset(s);
    }

    sqlite3 *m_db;
    // std::map keeps its nodes in place, so m_tabella can point into it.
    std::map<QString, TabellaC> m_tabelle;
    std::vector<CampoB> m_campiB;
    qint64 m_chiave = 0;
    std::string m_cf;
    // The row being built for the current module, empty when none is open.
    std::optional<std::vector<Valore>> m_modulo;
    TabellaC *m_tabella = nullptr;
    int m_numero = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(
        app.arguments().mid(1),
        "The import of a generated supply with its tidy, against a floor on SQLite's C API:\n"
        "the file read in blocks, every field parsed into a typed value and each row inserted\n"
        "with one prepared statement per table in one transaction, then the tidy's reads of ST,\n"
        "SV and SX and its SX writes. The floor leaves out judging each value by its box's\n"
        "rule, matching each firm with the declaration it replaces (one savepoint per firm),\n"
        "the modules' and lines' order, the Null repair, the purge of empty modules and the\n"
        "rebuild of the payment lines that are not in order.");
    testing::SilentUi ui;
    platform::setUserInterface(&ui);
    try {
        testing::ProgramFolder origine;
        const QString file = origine.file("fornitura.text");
        const QByteArray bytes =
            testing::fornituraGenerata(origine, file, arguments.count, arguments.seed);

        std::printf("importa: %d declarations (seed %u), %lld records\n", arguments.count,
                    arguments.seed, static_cast<long long>(bytes.size() / 1900));
        declaration::supply::EsitoImportazione esito;
        long long righe = 0;
        testing::alterna(
            "import and tidy", arguments.runs,
            [&] {
                // Each run starts from a new empty archive, so no run imports over a previous
                // one's rows.
                testing::ProgramFolder vuoto;
                vuoto.open();
                const double ms = testing::milliseconds([&] {
                    esito = declaration::supply::importaFile(
                        vuoto.archivio(), file, {}, {},
                        declaration::supply::CelleVuote::ComeRipristino);
                    declaration::supply::riordinaDopoImportazione(
                        vuoto.archivio(), declaration::Domande{platform::chiedi}, esito);
                });
                // Counted outside the timed part, so the count does not add to the run's time.
                righe = testing::righeDi(core::columns::declarationTables());
                return ms;
            },
            [&] {
                testing::ProgramFolder vuoto;
                vuoto.open();
                // Built before timing, so reading the schema and preparing the inserts are not
                // counted in the floor's time.
                Pavimento pavimento(testing::archivioC());
                return testing::milliseconds([&] {
                    pavimento.importa(file);
                    pavimento.riordina();
                });
            });
        // Both figures come from the last run of the program's import.
        std::printf("  %lld rows written, %d firms imported\n", righe, esito.ditteImportate);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "importa bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
