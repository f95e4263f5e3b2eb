#pragma once

#include "pages/common/moduleeditor.h"

// The editor of one module of prospetto SY, on two tabbed pages ("P1": lines SY1 to SY15, "P2":
// lines SY16 to SY20). Its boxes take any text, but a fiscal code is typed in capitals without
// blanks; only the boxes of lines SY1 to SY10 turn green with the focus, and only their amounts
// are formatted on leaving. The save refuses what the supply could not file.
namespace pages {

class frmPagSY : public ModuleEditor
{
    Q_OBJECT
public:
    explicit frmPagSY(core::Archivio &archivio, QWidget *parent = nullptr);

protected:
    void leggiPagina(PageModel &page, const QVariantMap &riga) override;
    void completaRiga(QVariantMap &row, const PageModel &page) const override;
};

} // namespace pages
