#pragma once

#include "services/sito.h"

#include <QWidget>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// The upload of the database to the site: a copy taken with SQLite's online backup, zipped and
// encrypted with the database password setting, sent by FTP to the site's backup folder.
namespace services {

class InvioDB : public QWidget
{
    Q_OBJECT
public:
    explicit InvioDB(QWidget *parent = nullptr);

    // The whole upload with its messages, and how it ended.
    EsitoInvio inviadatabase();

    QString log() const;

private:
    void scriviLog(const QString &passo);

    QPlainTextEdit *txtLOG = nullptr;
    QProgressBar *indica = nullptr;
    QPushButton *Command1 = nullptr;
};

// The remote folder below the site's home folder, the name of this installation's copy there
// (every installation its own), and the local files of an upload.
QString cartellaCopieRemote();
QString nomeCopiaRemota();
QString archivioInvio();
QString copiaInvio();

} // namespace services
