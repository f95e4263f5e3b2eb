#pragma once

// The values of the rows that the import writes, typed as SQLite is given them: from the file's
// bytes to the statement's parameters without a QVariant, and without an allocation per cell.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <string>
#include <vector>

namespace core::db {
class Reader;
}

namespace declaration::supply {

// One value as it is bound: Null, a whole number, a real or a text.
struct Valore
{
    enum class Tipo : quint8 { Nullo, Intero, Reale, Testo };
    Tipo tipo = Tipo::Nullo;
    qint64 intero = 0;
    double reale = 0;
    QString testo;

    static Valore diIntero(qint64 numero) { return {Tipo::Intero, numero, 0, {}}; }
    static Valore diReale(double numero) { return {Tipo::Reale, 0, numero, {}}; }
    static Valore diTesto(QString testo) { return {Tipo::Testo, 0, 0, std::move(testo)}; }
    // A value of the program's own (a Null repair's value): a text, a whole number, a real, or
    // any other as its text, as the archive's binder takes it; Null or invalid is Null.
    static Valore diVariante(const QVariant &valore);
};

// A row of a table, cell by cell: its texts kept together as UTF-8 in the row.
class RigaValori
{
public:
    // A cell of the row; a text is where the row keeps its bytes.
    struct Cella
    {
        Valore::Tipo tipo = Valore::Tipo::Nullo;
        qint64 intero = 0;
        double reale = 0;
        qsizetype inizio = 0;
        qsizetype lunghezza = 0;
    };

    RigaValori() = default;
    explicit RigaValori(qsizetype colonne)
        : m_celle(size_t(colonne))
    {
    }

    qsizetype size() const { return qsizetype(m_celle.size()); }
    // Null in each of `colonne` cells, keeping the room it has.
    void svuota(qsizetype colonne)
    {
        m_celle.assign(size_t(colonne), Cella());
        m_testi.clear();
    }
    void metti(qsizetype i, const Valore &valore);
    void mettiIntero(qsizetype i, qint64 numero);
    void mettiTesto(qsizetype i, QStringView testo);
    // A cell of this same row, moved to another place.
    const Cella &cella(qsizetype i) const { return m_celle[size_t(i)]; }
    void mettiCella(qsizetype i, const Cella &cella) { m_celle[size_t(i)] = cella; }

    Valore::Tipo tipo(qsizetype i) const { return m_celle[size_t(i)].tipo; }
    bool isNull(qsizetype i) const { return tipo(i) == Valore::Tipo::Nullo; }
    // The value as a number, as QVariant::toDouble() reads it (a text that is none: 0).
    double numero(qsizetype i) const;
    // The value as a text, as QVariant::toString() gives it (Null: a null text).
    QString testo(qsizetype i) const;
    // Whether the cell holds `valore`, of the same type.
    bool uguale(qsizetype i, const Valore &valore) const;

    // Binds every cell to the parameters of `istruzione` in order; a Null cell whose place in
    // `sostituti` holds a value is bound as that value.
    void lega(core::db::Reader &istruzione, const RigaValori *sostituti = nullptr) const;

private:
    QByteArrayView utf8(const Cella &cella) const
    {
        return QByteArrayView(m_testi.data() + cella.inizio, cella.lunghezza);
    }

    std::vector<Cella> m_celle;
    std::string m_testi;
};

} // namespace declaration::supply
