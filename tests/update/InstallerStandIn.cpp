// A compiled installer for the tests: writes its command-line words and the file it runs from, one per line, to
// the file named by TESSARY_INSTALLER_MARKER (whole, or not at all), and changes nothing else.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main (int argc, char* argv[])
{
    const char* marker = std::getenv ("TESSARY_INSTALLER_MARKER");

    if (marker == nullptr)
        return 0;

    const std::string part = std::string (marker) + ".part";
    {
        std::ofstream out (part);
        for (int i = 0; i < argc; ++i)
            out << argv[i] << '\n';
        out << std::filesystem::read_symlink ("/proc/self/exe").string() << '\n';
    }
    std::filesystem::rename (part, marker);
    return 0;
}
