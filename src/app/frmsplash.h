#pragma once

#include <QWidget>

class QLabel;

namespace app {

// The splash shown while the database is upgraded and the site is asked; any key closes it.
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    // Says what the start is doing (what it fetches from the site) and lets the text be drawn.
    void stato(const QString &testo);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *lbversione = nullptr;
    QLabel *lbdataagg = nullptr;
    QLabel *lbstato = nullptr;
};

} // namespace app
