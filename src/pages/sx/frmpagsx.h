#pragma once

#include "pages/common/moduleeditor.h"

// The editor of one module of prospetto SX over its drawn page. Every save goes through the
// check, its questions and the confirmation, also when nothing was changed.
namespace pages::sx {

class frmPagSX : public pages::ModuleEditor
{
    Q_OBJECT
public:
    explicit frmPagSX(core::Archivio &archivio, QWidget *parent = nullptr);

    // Recomputes the boxes on screen (see controllosx.h); the save writes what they then hold.
    bool controllaDati(const pages::PageModel &page) override;
};

} // namespace pages::sx
