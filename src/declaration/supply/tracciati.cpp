/*
 * Holds the fixed field layouts of the telematic record kinds A, B, D and Z. Each row gives a
 * field's name, its 1-based position, its length and its type code. Each layout is built once into
 * a function-local static, which also marks the fields filed in capitals and keeps a name-to-row
 * index for each table, keyed by the table's address. campoDi uses that index for the four built
 * tables and scans the rows of any other Tracciato; cercaCampo and tracciatoDi are thin wrappers
 * over these lookups.
 */
#include "declaration/supply/tracciati.h"

#include <QHash>

namespace declaration::supply {
namespace {

// clang-format off
Tracciato tracciatoRecordA()
{
    // Rows are listed in lookup order, not by position, and a layout covers only the fields named
    // here, leaving gaps between positions.
    return {
        {"Tiporecord", 1, 1, "AN"},
        {"CodFornitura", 16, 5, "AN"},
        {"TipoFornitore", 21, 2, "NU"},
        {"CodFiscFornitore", 23, 16, "AN"},
        {"ProgrInvio", 522, 4, "NU"},
        {"NumTotInvii", 526, 4, "NU"},
        {"CampoUtente", 530, 100, "AN"},
        {"FillerFinale", 1898, 3, "AN"},
    };
}

Tracciato tracciatoRecordB()
{
    return {
        {"Tiporecord", 1, 1, "AN"},
        {"CodFiscDichiarante", 2, 16, "AN"},
        {"ProgrModulo", 18, 8, "NU"},
        {"SpazioUtente", 26, 3, "AN"},
        {"SpazioUtenteIdentDichia", 54, 20, "AN"},
        {"CodFiscSoftware", 74, 16, "AN"},
        {"Conferma", 90, 1, "CB"},
        {"DichiarCorrett", 92, 1, "CB"},
        {"DichiarIntegr", 94, 1, "CB"},
        {"EventiEccez", 260, 2, "NU"},
        {"Cognome", 95, 24, "AN"},
        {"Nome", 119, 20, "AN"},
        {"Denominazione", 139, 60, "AN"},
        {"ComuneNasc", 199, 40, "AN"},
        {"ProvNasc", 239, 2, "PN"},
        {"DataNasc", 241, 8, "DT"},
        {"Sesso", 249, 1, "AN"},
        {"CodAttivita", 263, 6, "AN"},
        {"Email", 269, 100, "AN"},
        {"Telefono", 369, 12, "AN"},
        {"Stato", 487, 1, "NU"},
        {"NaturaGiuridica", 488, 2, "NU"},
        {"Situazione", 490, 1, "NU"},
        {"CodFiscDicastero", 491, 11, "CN"},
        {"rapLegaCodFisc", 797, 16, "CF"},
        {"rapLegaCodCarica", 813, 2, "NU"},
        {"rapLegaDataCarica", 815, 8, "DT"},
        {"rapLegaCogn", 894, 24, "AN"},
        {"rapLegaNome", 918, 20, "AN"},
        {"rapLegaSesso", 938, 1, "AN"},
        {"rapLegaDatNasc", 939, 8, "DT"},
        {"rapLegaComEstero", 947, 40, "AN"},
        {"rapLegaProvNasc", 987, 2, "PN"},
        {"rapLegaStatoEstero", 989, 3, "NU"},
        {"rapLegaStatoContea", 992, 24, "AN"},
        {"rapLegaResid", 1016, 24, "AN"},
        {"rapLegaIndEstero", 1040, 35, "AN"},
        {"rapLegaTel", 1075, 12, "AN"},
        {"rapLegaDataFall", 1087, 8, "DT"},
        {"CoFiEnteDich", 1095, 11, "CN"},
        {"CertifLavDip", 1194, 1, "CB"},
        {"CertifLavAut", 1195, 1, "CB"},
        {"CasellaProspettoST", 1188, 1, "CB"},
        {"CasellaProspettoSV", 1189, 1, "CB"},
        {"CasellaProspettoSX", 1190, 1, "CB"},
        {"CasellaProspettoSY", 1191, 1, "CB"},
        {"firmaDichiarante", 1197, 1, "CB"},
        {"gruppo1codFisc", 1198, 16, "CF"},
        {"gruppo1Soggetto", 1214, 1, "NU"},
        {"gruppo1Firma", 1215, 1, "CB"},
        {"gruppo2codFisc", 1216, 16, "CF"},
        {"gruppo2Soggetto", 1232, 1, "NU"},
        {"gruppo2Firma", 1233, 1, "CB"},
        {"gruppo3codFisc", 1234, 16, "CF"},
        {"gruppo3Soggetto", 1250, 1, "NU"},
        {"gruppo3Firma", 1251, 1, "CB"},
        {"gruppo4codFisc", 1252, 16, "CF"},
        {"gruppo4Soggetto", 1268, 1, "NU"},
        {"gruppo4Firma", 1269, 1, "CB"},
        {"gruppo5codFisc", 1270, 16, "CF"},
        {"gruppo5Soggetto", 1286, 1, "NU"},
        {"gruppo5Firma", 1287, 1, "CB"},
        {"Casellaattesta", 1289, 1, "CB"},
        {"situazioniParticolari", 1497, 2, "NU"},
        {"avvisoTelematicoInvio", 1713, 1, "CB"},
        {"avvisoTelematicoRicezione", 1714, 1, "CB"},
        {"codFiscInca", 1715, 16, "CF"},
        {"numIscralbo", 1731, 5, "NU"},
        {"impegnotrasm", 1736, 1, "NU"},
        {"dataimpegno", 1737, 8, "DT"},
        {"firmaInca", 1745, 1, "CB"},
        {"codFiscRespCaf", 1746, 16, "CF"},
        {"codFiscCAF", 1762, 11, "CN"},
        {"codFiscProfessionista", 1773, 16, "CF"},
        {"firmaConform", 1789, 1, "CB"},
        {"TipoSostituto", 91, 1, "N1"},
        {"casellaQuadroSS", 1192, 1, "CB"},
        {"casellaQuadroDI", 1193, 1, "CB"},
        {"casellaAltreRitenute", 1196, 1, "CB"},
        {"casiNonTrasmissioneST_SV_SX", 1288, 1, "NU"},
        {"casellaQuadroSF", 1178, 1, "CB"},
        {"casellaQuadroSG", 1179, 1, "CB"},
        {"casellaQuadroSH", 1180, 1, "CB"},
        {"casellaQuadroSI", 1181, 1, "CB"},
        {"casellaQuadroSK", 1182, 1, "CB"},
        {"casellaQuadroSL", 1183, 1, "CB"},
        {"casellaQuadroSM", 1184, 1, "CB"},
        {"casellaQuadroSO", 1185, 1, "CB"},
        {"casellaQuadroSP", 1186, 1, "CB"},
        {"casellaQuadroSQ", 1187, 1, "CB"},
        {"casellaQuadroDI", 1193, 1, "CB"},
        {"codicePaeseEstero", 460, 3, "NU"},
    };
}

Tracciato tracciatoRecordD()
{
    return {
        {"Tiporecord", 1, 1, "AN"},
        {"CodFiscDichiarante", 2, 16, "AN"},
        {"ProgrModulo", 18, 8, "NU"},
        {"SpazioUtente", 26, 3, "AN"},
        {"SpazioUtenteIdeDichia", 54, 20, "AN"},
        {"IdSoftware", 74, 16, "AN"},
    };
}

Tracciato tracciatoRecordZ()
{
    return {
        {"Tiporecord", 1, 1, "AN"},
        {"NurecB", 16, 9, "NU"},
        {"NurecD", 25, 9, "NU"},
        {"NurecE", 34, 9, "NU"},
        {"NurecI", 43, 9, "NU"},
        {"NurecJ", 52, 9, "NU"},
    };
}
// clang-format on

// The first row of each name, so that a lookup need not scan the table.
QHash<QString, qsizetype> indice(const Tracciato &tracciato)
{
    QHash<QString, qsizetype> righe;
    // When a name repeats, qMin keeps the row where it first appeared. "casellaQuadroDI" occurs
    // twice in record B: the first insert stores its earlier row i, and at the later row j the
    // stored i wins, since qMin(j, i) = i. This matches the first match found by the scan in
    // campoDi.
    for (qsizetype i = 0; i < tracciato.size(); ++i)
        righe.insert(tracciato.at(i).nomeCampo, qMin(i, righe.value(tracciato.at(i).nomeCampo, i)));
    return righe;
}

// The fields filed in capitals, marked once per layout.
Tracciato conMaiuscole(Tracciato tracciato)
{
    // The match is on type or on name, and startsWith is case-sensitive. CodFiscDicastero is type
    // "CN" but is marked through its name, while codFiscInca is marked only because its type is
    // "CF".
    for (Campo &campo : tracciato)
        campo.maiuscolo = campo.tipoCampo == QLatin1String("CF") ||
                          campo.tipoCampo == QLatin1String("PN") ||
                          campo.nomeCampo.startsWith(QLatin1String("CodFisc")) ||
                          campo.nomeCampo == QLatin1String("ComuneNasc") ||
                          campo.nomeCampo == QLatin1String("rapLegaComEstero");
    return tracciato;
}

struct Tabelle
{
    // These members are initialised in declaration order, so the four tables exist before indici
    // below takes their addresses; moving indici above them would index empty lists.
    Tracciato a = conMaiuscole(tracciatoRecordA());
    Tracciato b = conMaiuscole(tracciatoRecordB());
    Tracciato d = conMaiuscole(tracciatoRecordD());
    Tracciato z = conMaiuscole(tracciatoRecordZ());
    // The keys are the addresses of the members of the single static instance. Only the references
    // that TracciatoA to TracciatoZ hand out will hit this index; an equal copy of a table has
    // another address and takes the linear scan.
    QHash<const Tracciato *, QHash<QString, qsizetype>> indici{
        {&a, indice(a)}, {&b, indice(b)}, {&d, indice(d)}, {&z, indice(z)}};
};

// Built once, on first use, and never changed afterwards.
const Tabelle &tabelle()
{
    // A function-local static is initialised once, on the first call, and C++ makes that
    // initialisation thread-safe. Later calls reuse it, so returned references stay valid until
    // the program ends.
    static const Tabelle t;
    return t;
}

} // namespace

const Tracciato &TracciatoA()
{
    return tabelle().a;
}

const Tracciato &TracciatoB()
{
    return tabelle().b;
}

const Tracciato &TracciatoD()
{
    return tabelle().d;
}

const Tracciato &TracciatoZ()
{
    return tabelle().z;
}

void inizializzaTabelle770()
{
    // The result is discarded; the call exists only to trigger the one-time build.
    tabelle();
}

const Tracciato *tracciatoDi(const QString &tipoRecord)
{
    // The comparison is exact and case-sensitive, so "a", " A" or "" all fall through to nullptr.
    if (tipoRecord == QLatin1String("A"))
        return &TracciatoA();
    if (tipoRecord == QLatin1String("B"))
        return &TracciatoB();
    if (tipoRecord == QLatin1String("D"))
        return &TracciatoD();
    if (tipoRecord == QLatin1String("Z"))
        return &TracciatoZ();
    return nullptr;
}

std::optional<Campo> cercaCampo(const Tracciato &tracciato, const QString &nomeCampo)
{
    const Campo *campo = campoDi(tracciato, nomeCampo);
    // The row is copied into the optional, so the caller's value does not depend on the table
    // afterwards.
    return campo ? std::optional<Campo>(*campo) : std::nullopt;
}

const Campo *campoDi(const Tracciato &tracciato, const QString &nomeCampo)
{
    // The lookup is by the table's address, not its contents, so it works only for the built
    // tables themselves.
    const auto indici = tabelle().indici.constFind(&tracciato);
    if (indici != tabelle().indici.cend()) {
        // -1 stands for "no such name", since a real row index is never negative.
        const qsizetype riga = indici->value(nomeCampo, -1);
        return riga < 0 ? nullptr : &tracciato.at(riga);
    }
    // Any Tracciato outside the four built tables is searched row by row, returning the first row
    // with an exactly equal name and keeping the same first-match rule as the index.
    for (const Campo &campo : tracciato)
        if (campo.nomeCampo == nomeCampo)
            return &campo;
    return nullptr;
}

} // namespace declaration::supply
