#pragma once

#include <QWidget>

class QLabel;

namespace app {

// The splash shown while the database is upgraded; any key closes it.
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *lbversione = nullptr;
    QLabel *lbdataagg = nullptr;
};

} // namespace app
