#pragma once

#include "lib/bench.h"
#include "lib/programfolder.h"

#include <QCoreApplication>

#include <cstdlib>
#include <memory>

namespace fuzz {

// What a target's readers stand on: the application, a user who answers every message with its
// default, and a program folder of its own. Made once, in LLVMFuzzerInitialize; closed at exit
// in the reverse order, before Qt's own globals go (they were made after these).
inline testing::ProgramFolder &ambiente(int *argc, char ***argv)
{
    static std::unique_ptr<QCoreApplication> app;
    static std::unique_ptr<testing::SilentUi> ui;
    static std::unique_ptr<testing::ProgramFolder> folder;
    app = std::make_unique<QCoreApplication>(*argc, *argv);
    ui = std::make_unique<testing::SilentUi>();
    platform::setUserInterface(ui.get());
    folder = std::make_unique<testing::ProgramFolder>();
    std::atexit([] {
        folder.reset();
        platform::setUserInterface(nullptr);
        ui.reset();
        app.reset();
    });
    return *folder;
}

} // namespace fuzz
