// melonta: the editor, with --dump / --export a converter without a window,
// with --help the usage.
#include "app/EditorMain.h"
#include "app/ProgramServices.h"
#include "document/UserMessages.h"
#include "output/HeadlessCommand.h"
#include "output/ui/ScorePrinting.h"

namespace {

// The program's services, kept installed while a headless command runs.
class HeadlessProgramServices final : public melonta::HeadlessServices {
public:
    HeadlessProgramServices()
    {
        for (const QString &path : m_services.missingFontFiles())
            melonta::UserMessages::show(QStringLiteral("找不到简谱字体文件：%1").arg(path));
    }

private:
    melonta::ProgramServices m_services{melonta::ProgramServices::Mode::Batch};
};

std::unique_ptr<melonta::HeadlessServices> makeProgramServices() { return std::make_unique<HeadlessProgramServices>(); }

} // namespace

int main(int argc, char **argv)
{
    const melonta::CommandLine line = melonta::parseCommandLine(argc, argv);
    if (const int code = melonta::answerCommandLine(line, stdout, stderr); code >= 0)
        return code;
    if (line.kind == melonta::CommandLine::Kind::Headless) {
        // --print runs the print command's own printing.
        melonta::setHeadlessPrintFunction(&melonta::ScorePrinting::printWithoutDialog);
        return melonta::runHeadless(argc, argv, &makeProgramServices);
    }
    return melonta::runEditor(argc, argv);
}
