// Placeholders for the parts of the shell that are not built yet.

namespace shell {

} // namespace shell
