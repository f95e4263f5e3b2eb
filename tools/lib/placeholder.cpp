// Keeps the shared tools library non-empty until its first real file lands.
namespace toolsLibrary {
int placeholder()
{
    return 0;
}
} // namespace toolsLibrary
