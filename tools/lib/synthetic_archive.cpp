/*
 * Fills a newly created main archive with invented but well-formed declarations, every value drawn
 * from one seeded xorshift Random, so the same seed and count write the same rows. generaArchivio
 * walks the keys 1..count inside one transaction. For each key it either makes a new declarant (a
 * person with a computed fiscal code, or a company with a check-digited 11-digit code) or takes
 * back an earlier one as a second sending. writeDeclaration then writes that declarant's prospetto
 * modules before its front page. Each table has its own RowWriter, a single prepared INSERT that
 * resets only the columns a row set. Every call draws from the shared generator, so changing the
 * order or number of any draw changes every later row.
 */
#include "lib/synthetic_archive.h"

#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/schema.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>

#include <array>

namespace synthetic {

// Any seed, 0 included, thus gives a usable sequence; seed 0 and the replacement constant produce
// the same archive.
Random::Random(quint32 seed)
    : m_state(seed == 0 ? 0x9E3779B9u : seed) // xorshift never leaves 0
{
}

quint32 Random::next()
{
    // Each step mixes the whole previous state, so the sequence depends on the seed alone.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return m_state;
}

int Random::between(int low, int high)
{
    // Reduces a draw modulo the width of the range: between(1940, 1995) has width 56 and gives
    // 1940 plus 0..55. It needs low <= high; with low == high it returns low, still consuming one
    // draw.
    return low + int(next() % quint32(high - low + 1));
}

bool Random::chance(int percent)
{
    // chance(0) is never true and chance(100) always is, but every call still consumes one draw,
    // whatever the percent.
    return between(1, 100) <= percent;
}

namespace {

// clang-format off
const std::array surnames{"ROSSI", "BIANCHI", "FERRARI", "ESPOSITO", "ROMANO", "COLOMBO", "RICCI",
    "MARINO", "GRECO", "BRUNO", "GALLO", "CONTI", "DE LUCA", "MANCINI", "COSTA", "GIORDANO",
    "RIZZO", "LOMBARDI", "MORETTI", "BARBIERI", "FONTANA", "SANTORO", "MARIANI", "RINALDI"};
const std::array maleNames{"MARCO", "LUCA", "GIUSEPPE", "ANDREA", "FRANCESCO", "PAOLO",
    "ALESSANDRO", "STEFANO", "ROBERTO", "GIOVANNI", "MATTEO", "DAVIDE"};
const std::array femaleNames{"MARIA", "ANNA", "GIULIA", "FRANCESCA", "LAURA", "SARA", "CHIARA",
    "ELENA", "PAOLA", "SILVIA", "VALENTINA", "ROBERTA"};
const std::array companyWords{"EDIL", "TECNO", "GRAFICHE", "TRASPORTI", "COSTRUZIONI",
    "SERVIZI", "METAL", "AGRI", "COMMERCIALE", "ALIMENTARI", "IMPIANTI", "LOGISTICA"};
const std::array companyPlaces{"NORD", "SUD", "ADRIATICA", "LOMBARDA", "VENETA", "ROMANA",
    "ITALIA", "EMILIANA", "TIRRENA", "ALPINA"};
const std::array companyForms{"S.R.L.", "S.P.A.", "S.N.C.", "S.A.S."};
// The four-character code becomes characters 12 to 15 of a person's fiscal code in makePerson.
struct Place { const char *name; const char *province; const char *code; };
const std::array places{Place{"ROMA", "RM", "H501"}, Place{"MILANO", "MI", "F205"},
    Place{"TORINO", "TO", "L219"}, Place{"NAPOLI", "NA", "F839"}, Place{"BOLOGNA", "BO", "A944"},
    Place{"FIRENZE", "FI", "D612"}, Place{"PADOVA", "PD", "G224"}, Place{"VERONA", "VR", "L781"},
    Place{"BARI", "BA", "A662"}, Place{"PALERMO", "PA", "G273"}};
// Tax codes: employees and self-employed (Erario), regional and municipal surcharges.
const std::array erarioCodes{"1001", "1001", "1001", "1040", "1040", "1004", "1012"};
const std::array svCodes{"3848", "3847"};
// clang-format on

template <typename Array> auto pick(Random &random, const Array &items)
{
    // One draw per pick, an index in 0..size-1; for the name arrays the result is a C string that
    // callers turn into text with fromLatin1.
    return items[size_t(random.between(0, int(items.size()) - 1))];
}

// Keeps consonants when wanted is true and vowels when it is false: "ROSSI" gives "RSS" or "OI".
// Only uppercase vowels count, and blanks such as the one in "DE LUCA" are never letters, so they
// are dropped either way.
QString consonants(const QString &text, bool wanted)
{
    QString out;
    for (QChar c : text)
        if (c.isLetter() && (QStringLiteral("AEIOU").contains(c) != wanted))
            out += c;
    return out;
}

// The check character of a person's fiscal code over its first fifteen characters.
QChar checkCharacter(const QString &first15)
{
    // Indexed by a character's value 0..25 and used only for the characters at even indexes.
    static const int odd[] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                              20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int sum = 0;
    for (int i = 0; i < 15; ++i) {
        const QChar c = first15.at(i);
        // A digit counts as its value and a letter as its offset from 'A', so '5' and 'F' both
        // give 5; first15 must hold only uppercase letters and digits for value to stay in 0..25.
        const int value = c.isDigit() ? c.digitValue() : c.unicode() - 'A';
        sum += i % 2 == 0 ? odd[value] : value;
    }
    // The remainder 0..25 becomes a letter: a sum of 27 gives 1 and so 'B'.
    return QChar('A' + sum % 26);
}

struct Person
{
    // All kept as text as the front page stores it: sex "M" or "F", birthDate as ddMMyyyy.
    QString surname, name, sex, birthDate, place, province, fiscalCode;
};

Person makePerson(Random &random)
{
    Person p;
    p.surname = QString::fromLatin1(pick(random, surnames));
    p.sex = random.chance(55) ? "M" : "F";
    p.name =
        QString::fromLatin1(p.sex == "M" ? pick(random, maleNames) : pick(random, femaleNames));
    // Days stop at 28, so every month, February included, gives a valid date.
    const QDate birth(random.between(1940, 1995), random.between(1, 12), random.between(1, 28));
    p.birthDate = birth.toString("ddMMyyyy");
    const Place place = pick(random, places);
    p.place = place.name;
    p.province = place.province;

    // Consonants first, then vowels, then X padding, cut to three: "ROSSI" gives "RSS" and "DE
    // LUCA" gives "DLC".
    const QString surnameCode =
        (consonants(p.surname, true) + consonants(p.surname, false) + "XXX").left(3);
    QString nameConsonants = consonants(p.name, true);
    // A name with four or more consonants keeps the first, third and fourth: FRANCESCO has FRNCSC
    // and gives FNC. LUCA has only LC, so the next line tops it up with a vowel to LCU.
    if (nameConsonants.size() >= 4)
        nameConsonants =
            QString(nameConsonants.at(0)) + nameConsonants.at(2) + nameConsonants.at(3);
    const QString nameCode = (nameConsonants + consonants(p.name, false) + "XXX").left(3);
    // A woman's day is raised by 40: born on the 7th she gets 47, while a man gets 07 after
    // padding.
    const int day = birth.day() + (p.sex == "F" ? 40 : 0);
    // Fifteen characters: three of surname, three of name, two of year, one month letter (March is
    // index 2, 'C'), two of day and the four-character place code.
    const QString first15 = surnameCode + nameCode + birth.toString("yy") +
                            QString("ABCDEHLMPRST").at(birth.month() - 1) +
                            QString::number(day).rightJustified(2, '0') + place.code;
    p.fiscalCode = first15 + checkCharacter(first15);
    return p;
}

// An 11-digit fiscal code of a company, with its check digit.
QString companyCode(Random &random)
{
    // Seven digits that never start with 0, then a zero-padded 001..100: ten digits in all.
    QString digits = QString::number(random.between(1000000, 9999999)) +
                     QString::number(random.between(1, 100)).rightJustified(3, '0');
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        int d = digits.at(i).digitValue();
        // Digits at odd indexes are doubled and, if above 9, brought back to one digit: a 7
        // becomes 14 and then 5.
        if (i % 2 == 1) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
    }
    // The eleventh digit brings the sum to a multiple of 10: a sum of 43 gives 7, and a sum of 40
    // gives 0 through the outer % 10.
    return digits + QString::number((10 - sum % 10) % 10);
}

// One prepared INSERT over every column of a table. A row starts from the values that the
// start-up repair leaves in an untouched column (texts one blank, numbers 0, dates Null); the
// query keeps its bound values between rows, so only the columns a row set are bound again.
class RowWriter
{
public:
    RowWriter(const core::db::Connection &connection, const QString &table)
        : m_table(table)
    {
        // SQLite's table_info rows give the column name at index 1 and the declared type at index
        // 2, in column order.
        core::db::Reader info = core::db::exec(connection, "PRAGMA table_info([" + table + "])");
        QStringList names, marks;
        static const QRegularExpression textSize(QStringLiteral("^TEXT\\((\\d+)\\)$"));
        while (info.next()) {
            const QString name = info.value(1).toString();
            const QString type = info.value(2).toString();
            // The position stored here is the same in m_values, m_types, m_textSizes, m_defaults
            // and in the INSERT's placeholders.
            m_index.insert(name, int(m_defaults.size()));
            m_types << type;
            // "TEXT(40)" gives 40; any other type fails the match and gives 0, which set() reads
            // as no limit.
            m_textSizes << int(textSize.match(type).captured(1).toInt());
            // A TEXT column without a size still gets the blank default, because only the prefix
            // is tested.
            if (type.startsWith("TEXT"))
                m_defaults << QStringLiteral(" ");
            else if (type == "DATETIME" || type == "MEMO")
                m_defaults << QVariant();
            else
                m_defaults << 0;
            names << "[" + name + "]";
            marks << "?";
        }
        // The optional lets the query be built here, after the column list its SQL needs; it is
        // prepared once and run by each insert().
        m_query.emplace(connection,
                        "INSERT INTO [" + table + "] (" + names.join(", ") + ") VALUES (" +
                            marks.join(", ") + ")",
                        core::db::Reader::BindLater);
        m_values = m_defaults;
    }

    // Refuses a value that the program could not have stored in the column: a text longer than
    // the column, a number out of a SMALLINT's range.
    void set(const QString &column, const QVariant &value)
    {
        // Names must match the table's columns exactly as table_info reports them.
        const int i = m_index.value(column, -1);
        Q_ASSERT(i >= 0);
        const int size = m_textSizes.at(i);
        // Length is measured on the value as text, so a 17-character name is refused by a TEXT(16)
        // column.
        if (size > 0 && value.toString().size() > size)
            throw core::errors::AppError(
                core::errors::Overflow, QStringLiteral("%1.%2: \"%3\" is longer than %4 characters")
                                            .arg(m_table, column, value.toString())
                                            .arg(size));
        // Values in a SMALLINT column are read with toInt(): 40000 is refused, while -32768 and
        // 32767 pass.
        if (m_types.at(i) == QLatin1String("SMALLINT") &&
            (value.toInt() < -32768 || value.toInt() > 32767))
            throw core::errors::AppError(
                core::errors::Overflow,
                QStringLiteral("%1.%2: %3 is out of range").arg(m_table, column, value.toString()));
        m_values[i] = value;
        // Setting one column twice lists it twice, which insert() handles by resetting it twice.
        m_touched << i;
    }
    void insert()
    {
        // Every column is bound on each row; the columns this row did not set still hold their
        // defaults.
        m_query->bind(m_values).runToEnd();
        // Only the touched columns go back to their defaults, so the next row starts clean without
        // copying the whole list.
        for (int i : std::as_const(m_touched))
            m_values[i] = m_defaults.at(i);
        m_touched.clear();
    }

private:
    std::optional<core::db::Reader> m_query;
    QVariantList m_values;
    QString m_table;
    QHash<QString, int> m_index;
    QStringList m_types;
    QList<int> m_textSizes; // 0: no declared size
    QVariantList m_defaults;
    QList<int> m_touched;
};

// One payment line before it is placed in a module.
struct Line
{
    QString period; // mmyyyy
    double withheld = 0;
    double paid = 0;
    // Non-zero only on a ravvedimento line.
    double interest = 0;
    bool ravvedimento = false;
    QString taxCode;
    // One region for all the lines of a makeLines call.
    int region = 0;
    QString paymentDate; // ddmmyyyy
};

double amount(Random &random, int lowEuro, int highEuro)
{
    // Whole cents: amount(random, 50, 20000) gives 50.00 to 20000.00 in steps of 0.01.
    return random.between(lowEuro * 100, highEuro * 100) / 100.0;
}

// Lines of 2016 for the given tax codes, month by month, paid on the 16th of the next month
// (a ravvedimento pays later, with interest).
QList<Line> makeLines(Random &random, const QStringList &codes, int lowEuro, int highEuro)
{
    QList<Line> lines;
    // One run of consecutive months within 1..12, with at least one month, since lastMonth is
    // never below firstMonth.
    const int firstMonth = random.between(1, 12);
    const int lastMonth = random.between(firstMonth, 12);
    const int region = random.between(1, 21);
    for (int month = firstMonth; month <= lastMonth; ++month) {
        for (const QString &code : codes) {
            Line line;
            // Month 3 gives "032016".
            line.period = QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')) + "2016";
            line.withheld = amount(random, lowEuro, highEuro);
            // 92 lines in 100 pay what was withheld; the rest pay a separately drawn amount, which
            // may be more or less.
            line.paid = random.chance(92) ? line.withheld : amount(random, lowEuro, highEuro);
            line.ravvedimento = random.chance(5);
            if (line.ravvedimento)
                line.interest = amount(random, 1, 30);
            line.taxCode = code;
            line.region = region;
            const QDate paidOn =
                QDate(2016, month, 16).addMonths(line.ravvedimento ? random.between(2, 6) : 1);
            line.paymentDate = paidOn.toString("ddMMyyyy");
            lines << line;
        }
    }
    return lines;
}

struct Writers
{
    // The order matters: generaArchivio brace-initializes these with 770Testa, ST Erario, ST
    // Regioni, SV, SX and SY in this order.
    RowWriter testa, stErario, stRegioni, sv, sx, sy;
};

QVariant auditDate(Random &random, const QString &creaz)
{
    // Only rows marked "M" get a stamp; any other mark gives a null.
    if (creaz != "M")
        return {};
    // A moment up to 130 days after the fixed start day, between 8:00 and 18:59:59, stored as
    // text.
    const QDateTime when(
        QDate(2017, 1, 2).addDays(random.between(0, 130)),
        QTime(random.between(8, 18), random.between(0, 59), random.between(0, 59)));
    return when.toString("yyyy-MM-dd HH:mm:ss");
}

// Writes the lines twelve to a module; returns the number of modules.
int writeLines(Random &random, RowWriter &writer, int prospetto, int key, const QString &fiscalCode,
               const QList<Line> &lines)
{
    const QString prefix = core::columns::letters(prospetto);
    const int first = core::columns::firstLine(prospetto);
    int modulo = 0;
    // Twelve lines per module: 30 lines make modules 1, 2 and 3 with 12, 12 and 6 lines; an empty
    // list writes nothing and returns 0.
    for (int start = 0; start < lines.size(); start += 12) {
        const QString creaz = random.chance(40) ? "M" : "A";
        writer.set("Key770", key);
        writer.set("Modulo", ++modulo);
        writer.set("Creaz", creaz);
        writer.set("dataVariaz", auditDate(random, creaz));
        // Cell 1,1 of every module carries the declarant's fiscal code, set before the payment
        // lines.
        writer.set(core::columns::cell(prefix, 1, 1), fiscalCode);
        for (int i = start; i < qMin(start + 12, int(lines.size())); ++i) {
            const Line &line = lines.at(i);
            // Each module fills consecutive rows from firstLine(prospetto); the 13th line of the
            // list starts the next module at firstLine again.
            const int n = first + i - start;
            writer.set(core::columns::cell(prefix, n, 1), line.period);
            writer.set(core::columns::cell(prefix, n, 2), line.withheld);
            writer.set(core::columns::cell(prefix, n, 7), line.paid);
            writer.set(core::columns::cell(prefix, n, 8), line.interest);
            // A one-character flag: "X" or a blank.
            writer.set(core::columns::cell(prefix, n, 9), line.ravvedimento ? "X" : " ");
            writer.set(core::columns::cell(prefix, n, 11), line.taxCode);
            writer.set(core::columns::cell(prefix, n, 14), line.paymentDate);
            // Only ST Regioni lines carry the region, in column 13.
            if (prospetto == core::columns::ProspettoSTRegioni)
                writer.set(core::columns::cell(prefix, n, 13), line.region);
        }
        // insert() also resets this module's cells, so a shorter last module keeps none of the
        // previous module's lines.
        writer.insert();
    }
    return modulo;
}

void writeSx(Random &random, RowWriter &writer, int key)
{
    writer.set("Key770", key);
    writer.set("Modulo", 1);
    writer.set("Creaz", "A");
    // The credit may be 0.00.
    const double credit = amount(random, 0, 3000);
    const double sx1 = amount(random, 10, 5000);
    writer.set("SX001001", sx1);
    writer.set("SX004002", credit);
    writer.set("SX004003", sx1); // total of line SX1 columns 1 to 3
    // In 70 declarations in 100 the credit goes to SX004006, otherwise to SX004007.
    writer.set(random.chance(70) ? "SX004006" : "SX004007", credit);
    writer.insert();
}

void writeSy(Random &random, RowWriter &writer, int key, const QString &fiscalCode)
{
    writer.set("Key770", key);
    writer.set("Modulo", 1);
    writer.set("Creaz", "M");
    writer.set("dataVariaz", auditDate(random, "M"));
    writer.set("SY001001", fiscalCode);
    // A fresh random person, independent of the declarant and not checked against the used codes.
    const Person debtor = makePerson(random);
    writer.set("SY016001", debtor.fiscalCode);
    // A 16-character box: surname and name when they fit, else the surname alone.
    const QString fullName = debtor.surname + " " + debtor.name;
    // "DE LUCA FRANCESCA" has 17 characters, so only "DE LUCA" is stored.
    writer.set("SY016002", fullName.size() <= 16 ? fullName : debtor.surname);
    writer.set("SY016003", debtor.sex);
    writer.set("SY016004", debtor.birthDate);
    writer.set("SY016005", debtor.place);
    writer.set("SY016006", debtor.province);
    writer.set("SY016008", 1);
    writer.set("SY016010", amount(random, 100, 8000));
    writer.set("SY016011", amount(random, 50, 2000));
    writer.insert();
}

struct Declarant
{
    // Picks which of who and company is filled; fiscalCode is filled in both cases.
    bool person = true;
    Person who;
    QString company;
    QString fiscalCode;
};

Declarant makeDeclarant(Random &random, QSet<QString> &usedCodes)
{
    Declarant d;
    d.person = random.chance(55);
    // The kind is drawn once; only the name and code are redrawn until the code is new, and each
    // retry consumes more draws.
    do {
        if (d.person) {
            d.who = makePerson(random);
            d.fiscalCode = d.who.fiscalCode;
        } else {
            d.company = QStringLiteral("%1 %2 %3")
                            .arg(QString::fromLatin1(pick(random, companyWords)),
                                 QString::fromLatin1(pick(random, companyPlaces)),
                                 QString::fromLatin1(pick(random, companyForms)));
            d.fiscalCode = companyCode(random);
        }
    } while (usedCodes.contains(d.fiscalCode)); // a fiscal code names one firm
    usedCodes.insert(d.fiscalCode);
    return d;
}

void writeDeclaration(Random &random, Writers &w, int key, int numInvio, const Declarant &d)
{
    // The modules first: the prospetto boxes of the front page say which exist.
    bool hasSt = false, hasSv = false, hasSx = false, hasSy = false;
    // One declaration in ten has no modules, and all four of its front-page boxes say "0".
    if (!random.chance(10)) {
        if (random.chance(85)) {
            QStringList codes{QString::fromLatin1(pick(random, erarioCodes))};
            if (random.chance(35))
                codes << QString::fromLatin1(pick(random, erarioCodes));
            // A second draw of the same code is dropped, so each code gets one line per month.
            codes.removeDuplicates();
            hasSt = writeLines(random, w.stErario, core::columns::ProspettoSTErario, key,
                               d.fiscalCode, makeLines(random, codes, 50, 20000)) > 0;
        }
        // writeLines sits left of ||, so it always runs; an earlier true hasSt from Erario
        // survives an empty Regioni result.
        if (random.chance(45))
            hasSt = writeLines(random, w.stRegioni, core::columns::ProspettoSTRegioni, key,
                               d.fiscalCode, makeLines(random, {"3802"}, 5, 800)) > 0 ||
                    hasSt;
        if (random.chance(35))
            hasSv = writeLines(random, w.sv, core::columns::ProspettoSV, key, d.fiscalCode,
                               makeLines(random, {QString::fromLatin1(pick(random, svCodes))}, 5,
                                         400)) > 0;
        // The same draw decides whether the module is written and sets its box.
        if ((hasSx = random.chance(12)))
            writeSx(random, w.sx, key);
        if ((hasSy = random.chance(5)))
            writeSy(random, w.sy, key, d.fiscalCode);
    }

    RowWriter &t = w.testa;
    // The front page draws its own creation mark, independent of its modules' marks.
    const QString creaz = random.chance(60) ? "M" : "A";
    t.set("Key770", key);
    t.set("NumInvio", numInvio);
    t.set("CodFiscDichiarante", d.fiscalCode);
    t.set("ProgrModulo", 1);
    t.set("Conferma", 1);
    t.set("TipoSostituto", 1);
    t.set("firmaDichiarante", "1");
    // Committed to e-filing, and a later sending marked corrective: every declaration can be
    // filed, by "Elabora" as by fornitura.
    t.set("impegnotrasm", "1");
    // numInvio 0 is a first sending; generaArchivio passes 1 for a second sending, which is marked
    // corrective.
    t.set("DichiarCorrett", numInvio > 0 ? 1 : 0);
    t.set("Tipodit", d.person ? "P" : "S");
    // Six digits, zero-padded: 11000 becomes "011000".
    t.set("CodAttivita", QString::number(random.between(11000, 960900)).rightJustified(6, '0'));
    // A leading 0 and nine digits: always ten characters.
    if (random.chance(60))
        t.set("Telefono", "0" + QString::number(random.between(100000000, 999999999)));
    if (d.person) {
        t.set("Cognome", d.who.surname);
        t.set("Nome", d.who.name);
        t.set("Sesso", d.who.sex);
        t.set("DataNasc", d.who.birthDate);
        t.set("ComuneNasc", d.who.place);
        t.set("ProvNasc", d.who.province);
    } else {
        t.set("Denominazione", d.company);
        t.set("NaturaGiuridica", random.between(1, 4));
        t.set("Stato", 1);
        t.set("Situazione", 1);
        const Person legal = makePerson(random);
        t.set("rapLegaCodFisc", legal.fiscalCode);
        t.set("rapLegaCodCarica", 1);
        t.set("rapLegaCogn", legal.surname);
        t.set("rapLegaNome", legal.name);
        t.set("rapLegaSesso", legal.sex);
        t.set("rapLegaDatNasc", legal.birthDate);
        t.set("rapLegaComEstero", legal.place);
        t.set("rapLegaProvNasc", legal.province);
        t.set("CoFiEnteDich", "00000000000");
    }
    // "1" for ST and SV only when rows were written above, and for SX and SY when their draw came
    // true.
    t.set("CasellaProspettoST", hasSt ? "1" : "0");
    t.set("CasellaProspettoSV", hasSv ? "1" : "0");
    t.set("CasellaProspettoSX", hasSx ? "1" : "0");
    t.set("CasellaProspettoSY", hasSy ? "1" : "0");
    t.set("Creaz", creaz);
    t.set("dataVariaz", auditDate(random, creaz));
    t.insert();
}

} // namespace

void generaArchivio(const QString &path, int count, quint32 seed,
                    const std::function<void(int written)> &progress)
{
    // Checked before the file is created, so an out-of-range count leaves path untouched.
    if (count < 0 || count > 32767)
        throw core::errors::AppError(
            core::errors::Overflow,
            QStringLiteral("Numero di dichiarazioni fuori intervallo: %1").arg(count));
    core::schema::createEmptyDatabase(
        path, core::schema::Database::Main, [&](core::db::Connection &connection) {
            // All rows go in one transaction; an exception from any writer leaves the commit below
            // unreached.
            core::db::Transaction transaction(connection);
            // Each writer reads its table's columns here, so the schema has to exist on this
            // connection already.
            Writers writers{
                {connection, core::columns::Testa},     {connection, core::columns::STErario},
                {connection, core::columns::STRegioni}, {connection, core::columns::SVComuni},
                {connection, core::columns::SX},        {connection, core::columns::SY}};
            // One generator drives every draw in a fixed order, which is what makes a seed
            // reproducible.
            Random random(seed);
            QSet<QString> usedCodes;
            QList<Declarant> firstSendings;
            for (int key = 1; key <= count; ++key) {
                // A few firms send again: same fiscal code, a new key, the next NumInvio.
                if (key > 10 && !firstSendings.isEmpty() && random.chance(3)) {
                    const Declarant again =
                        firstSendings.takeAt(random.between(0, int(firstSendings.size()) - 1));
                    // Same Declarant and fiscal code under a new key, with NumInvio 1.
                    writeDeclaration(random, writers, key, 1, again);
                } else {
                    const Declarant declarant = makeDeclarant(random, usedCodes);
                    firstSendings << declarant;
                    writeDeclaration(random, writers, key, 0, declarant);
                }
                // Keys start at 1, so key is also the count written so far.
                if (progress)
                    progress(key);
            }
            transaction.commit();
        });
}

} // namespace synthetic
