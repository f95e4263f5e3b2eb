#pragma once

// The data-folder chooser Percgene.
namespace shell {

// Shows the chooser modally; it may end the program when the user stores another folder.
void mostraPercgene();

} // namespace shell
