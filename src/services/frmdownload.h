#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

// The program update: the site names the latest update package; a later one is offered,
// fetched by FTP with its detached signature, checked against the public key built into the
// program, and handed to the unpacker (Gonfia770RAR in the program folder).
namespace services {

// The name of the latest update in the first bytes of the site's list: the first field of its
// first line; none when that line goes on past them (`oltreLimite`: the file held more).
std::optional<QString> nomeAggiornamento(const QByteArray &elenco, bool oltreLimite);
// The date carried by an update's name (characters 5-6 year in 2000, 7-8 month, 9-10 day); none
// when the name is not made of letters, digits, "-" and "_", is longer than kMaxNomePacchetto or
// carries no valid date.
constexpr qsizetype kMaxNomePacchetto = 64;
std::optional<QDate> dataAggiornamento(const QString &nome);

// The date of the version this installation runs: the program's own, or that of the last update
// installed when it is later. Kept in the settings file of the program folder by the unpacker.
QDate dataVersioneInstallata();
// Keeps `nome` (a package's name) as the last update installed: no package of that date or
// earlier is offered or installed again. Throws core::errors::AppError naming the settings file.
void annotaAggiornamentoInstallato(const QString &nome);

// The key that update packages must be signed with.
QByteArray chiavePubblicaAggiornamenti();
// What the check of an update package found.
enum class EsitoPacchetto { Valido, FirmaNonValida, NonPiuRecente };
// The package NAME.zip is valid when NAME carries an update date later than the version installed
// (dataVersioneInstallata) and
// NAME.zip.sig signs, with the company's key, NAME, a line feed, then the package's bytes: a
// package signed under one name is refused under any other, so an old one cannot pass for new.
EsitoPacchetto verificaPacchetto(const QString &archivio);
// Why a package no newer than the version installed is refused: "non è più recente della
// versione installata, del dd/mm/yyyy".
QString testoNonPiuRecente();
// What the user is told of a refused package.
QString testoPacchettoRifiutato(const QString &archivio, EsitoPacchetto esito);

// The unpacker's instruction file and the program it starts once the files are in place.
QString fileDatiunzip();
QString programmaDaAvviare();

// The unpacker runs after the program has ended: what it could not do it leaves in a note of
// the program folder (`testo`, a sentence for the user), which the next start shows once and
// removes.
void scriviAggiornamentoNonRiuscito(const QString &testo);
void segnalaAggiornamentoNonRiuscito();

// The download window "Scarica aggiornamento da Internet".
class frmDownload : public QWidget
{
    Q_OBJECT
public:
    explicit frmDownload(QWidget *parent = nullptr);

    QLabel *Labsca = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *url = nullptr;
};

} // namespace services
