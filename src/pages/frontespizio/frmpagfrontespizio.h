#pragma once

#include "pages/common/pageeditor.h"

#include <optional>

// The front-page editor: the declaration's 770Testa row over the drawn front page, with the
// person or company rule (the row's Tipodit), the exclusive yes/no pairs and the lookup of a
// person's municipality of birth (button "R").
namespace pages::frontespizio {

class frmPagFrontespizio : public pages::PageEditor
{
    Q_OBJECT
public:
    explicit frmPagFrontespizio(core::Archivio &archivio, QWidget *parent = nullptr);

    void caricadati() override;
    bool controllaDati(const pages::PageModel &page) override;

    // The declarant is a person when box 4 (first name) is filled and box 9 (fiscal code) holds
    // 16 characters, blanks around them ignored.
    bool dichiarantePersona() const;
    // The subject type read with the row (Tipodit); "" before a load or without a row.
    const QString &tipoDit() const { return m_tipoDit; }
    // The button "R": the municipality picker, listing the names that begin with box 5.
    void cmdRicCom_Click();

protected:
    QString didascaliaCaricata() const override;
    void completaRiga(QVariantMap &row, const pages::PageModel &page) const override;
    // A declaration already in a processed supply: names the changed boxes that the supply
    // filed, which only a new processing carries.
    void primaDelleDomande(const QVariantMap &row) override;
    QString descrizioneColonna(const QString &column) const override;
    QStringList colonneTesto(const pages::PageBox &voce) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // How messages name each box: by the column its save stores for this declarant.
    void nominaCaselle();
    QString testoCasella(int numero) const;
    void impostaCasella(int numero, const QString &text);

    QString m_tipoDit;
    // What a save of the page as loaded would write; none before a load, without a row, or
    // when the loaded page does not convert.
    std::optional<QVariantMap> m_rigaCaricata;
    QPushButton *m_cmdRicCom = nullptr;
    QLineEdit *m_comune = nullptr;
};

} // namespace pages::frontespizio
