// SPDX-License-Identifier: GPL-3.0-or-later
// The installed tree as a desktop, a software centre and a package manager see
// it. The tree is staged by the packaging_stage_install test, which ctest runs
// first.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "cli/render_options.h"
#include "window_render/preview_picture.h"

namespace zorvix {
namespace {

// Launchers, pinned favourites and software centres know the program by this
// id: it must not change by accident.
const QString kAppId = QStringLiteral("io.github.zorvix.Zorvix");

// ZORVIX_STAGE must be a string literal from the build, since it is joined to the slash at compile
// time. The relative path is appended as it stands, and nothing here checks that the file exists.
QString Staged(const QString& relative)
{
    return QStringLiteral(ZORVIX_STAGE "/") + relative;
}

// A file that cannot be opened reads as empty, so a missing one shows up in the callers as absent
// keys or a parse error rather than as a failure here.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The status is the command's exit code, or -1 when the pipe could not be opened or the command
// did not exit normally.
struct CommandOutput {
    int status;
    std::string output;
};

// Runs a shell command; its standard output and error together.
CommandOutput RunCommand(const std::string& command)
{
    CommandOutput run{-1, {}};
    // The redirection is added at the end, so it covers only the last command of a list or
    // pipeline. The callers each pass a single command.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return run;
    char chunk[4096];
    // Reading goes on until fread returns 0, so the command never blocks on a full pipe while
    // pclose waits for it. Appending by length keeps any NUL bytes of the output.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        run.output.append(chunk, n);
    const int raw = pclose(pipe);
    // pclose gives a wait status, not an exit code: an exit code of 1 normally arrives as 256 and
    // has to be unpacked. A command ended by a signal has no exit code and becomes -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

// Single quotes keep spaces and dollar signs in the path literal for the shell. The path must hold
// no single quote itself, as that would end the quoting.
std::string Quoted(const QString& path)
{
    return "'" + path.toStdString() + "'";
}

// A prefix counts at the very start of the text or right after a newline; rfind with position 0
// tries only the start. A prefix that ends in a newline demands the whole line.
bool HasLineStartingWith(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0 || text.find("\n" + prefix) != std::string::npos;
}

TEST(InstalledTree, HoldsTheProgramItsDesktopEntryMetainfoAndScalableIcon)
{
    for (const QString& name : {QStringLiteral("bin/zorvix"), QStringLiteral("bin/zorvix-render")}) {
        const QFileInfo program(Staged(name));
        EXPECT_TRUE(program.isFile() && program.isExecutable()) << program.filePath().toStdString();
    }
    // The id fills %1 in all three names, so the entry, the metainfo and the icon must share it as
    // their file stem. An empty file counts as missing.
    for (const QString& relative :
         {QStringLiteral("share/applications/%1.desktop"), QStringLiteral("share/metainfo/%1.metainfo.xml"),
          QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg")}) {
        const QFileInfo file(Staged(relative.arg(kAppId)));
        EXPECT_TRUE(file.isFile() && file.size() > 0) << file.filePath().toStdString();
    }
}

// Every size a hicolor theme looks up, each the picture the renderer draws at
// that size. At 64 px it is the window icon itself (ui/main_window.cpp, app/main.cpp).
class InstalledIcon : public testing::TestWithParam<int> {};

TEST_P(InstalledIcon, IsTheDefaultViewPictureAtItsSize)
{
    const int n = GetParam();
    // The first arg fills both %1 marks and the second fills %2: for 16 the folder is 16x16/apps
    // and the file is named by the id.
    const QString path = Staged(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(n).arg(kAppId));
    const QImage installed(path, "PNG");
    // The load and the size are asserted first, so a missing or wrongly scaled icon is reported as
    // such and not as a pixel mismatch.
    ASSERT_FALSE(installed.isNull()) << path.toStdString();
    ASSERT_EQ(installed.size(), QSize(n, n));
    // QImage compares images of different formats as unequal, so both are brought to one format.
    // RGB32 also leaves alpha out of the comparison.
    EXPECT_EQ(installed.convertToFormat(QImage::Format_RGB32),
              DefaultViewPicture(QSize(n, n)).convertToFormat(QImage::Format_RGB32));
}

// The generator names the cases by size, such as 64px, so a failure shows which icon is wrong.
INSTANTIATE_TEST_SUITE_P(Hicolor, InstalledIcon, testing::Values(16, 22, 24, 32, 48, 64, 128, 256),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "px"; });

// The namespace and name of the root element, and the attributes of the
// <image> element; both empty if the file is not well-formed XML.
struct SvgParts {
    QString root;
    QXmlStreamAttributes image;
};

SvgParts ReadSvg(const QByteArray& svg)
{
    SvgParts parts;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // The root is taken from the first start element only. Even without a namespace it becomes
        // "|svg", which is not empty, so no later element can replace it.
        if (parts.root.isEmpty())
            parts.root = xml.namespaceUri().toString() + QLatin1Char('|') + xml.name().toString();
        // If there were several image elements, the attributes of the last would be kept.
        if (xml.name() == QLatin1String("image"))
            parts.image = xml.attributes();
    }
    // Parts gathered before a syntax error are dropped, so a file that breaks off halfway cannot
    // pass on its intact beginning.
    return xml.hasError() ? SvgParts{} : parts;
}

TEST(ScalableIcon, EmbedsTheLargestPictureAsAPngDataUri)
{
    const SvgParts svg =
        ReadSvg(ReadAll(Staged(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId))));
    EXPECT_EQ(svg.root, QStringLiteral("http://www.w3.org/2000/svg|svg"));
    // The attribute is looked up by namespace URI, so the prefix the file binds to it does not
    // matter.
    const QString href =
        svg.image.value(QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("href")).toString();
    const QString prefix = QStringLiteral("data:image/png;base64,");
    // The message shows only the first 80 characters, because the whole href carries a picture.
    ASSERT_TRUE(href.startsWith(prefix)) << href.left(80).toStdString();
    const QImage embedded = QImage::fromData(QByteArray::fromBase64(href.mid(prefix.size()).toLatin1()), "PNG");
    // Data that does not decode gives a null image of size 0 x 0, which stops the test here before
    // the pixels are compared.
    ASSERT_EQ(embedded.size(), QSize(256, 256));
    EXPECT_EQ(embedded.convertToFormat(QImage::Format_RGB32),
              DefaultViewPicture(QSize(256, 256)).convertToFormat(QImage::Format_RGB32));
}

QString DesktopEntryPath()
{
    return Staged(QStringLiteral("share/applications/%1.desktop").arg(kAppId));
}

// The list holds whole lines, so each key must match to its end: "Exec=zorvix %F" would not
// satisfy the check for "Exec=zorvix".
TEST(DesktopEntry, StartsTheProgramWithItsIconUnderGraphicsAndEducation)
{
    QStringList keys;
    for (const QByteArray& line : ReadAll(DesktopEntryPath()).split('\n'))
        keys << QString::fromUtf8(line);
    EXPECT_TRUE(keys.contains(QStringLiteral("Type=Application")));
    EXPECT_TRUE(keys.contains(QStringLiteral("Exec=zorvix")));
    EXPECT_TRUE(keys.contains(QStringLiteral("Icon=") + kAppId));
    QStringList categories;
    // 11 is the length of "Categories=". "Categories=Graphics;Education;" becomes Graphics,
    // Education and an empty last item, and the checks below accept the names in any order.
    for (const QString& key : keys)
        if (key.startsWith(QStringLiteral("Categories=")))
            categories = key.mid(11).split(QLatin1Char(';'));
    EXPECT_TRUE(categories.contains(QStringLiteral("Graphics"))) << categories.join(' ').toStdString();
    EXPECT_TRUE(categories.contains(QStringLiteral("Education"))) << categories.join(' ').toStdString();
}

// Hints are allowed: Graphics and Education are both main categories, which
// earns one about the entry showing in two menus. That is intended.
TEST(DesktopEntry, PassesDesktopFileValidate)
{
    // findExecutable searches PATH and returns an empty string if the tool is absent; the test is
    // then skipped, not failed.
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validate.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (Debian package desktop-file-utils)";
    const CommandOutput run = RunCommand(Quoted(validate) + " " + Quoted(DesktopEntryPath()));
    EXPECT_EQ(run.status, 0) << run.output;
    // The text is searched as well as the status, so a warning fails the test even if the tool
    // exits with 0.
    EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("warning:"), std::string::npos) << run.output;
}

QString MetainfoPath()
{
    return Staged(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId));
}

// Text of the first element of each name the metainfo holds, and the version
// of its first release.
QMap<QString, QString> MetainfoFields()
{
    QMap<QString, QString> fields;
    QXmlStreamReader xml(ReadAll(MetainfoPath()));
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        // Only the first release is stored; later ones fail the contains check and match none of
        // the names below. The newest release therefore has to come first in the metainfo.
        if (name == QLatin1String("release") && !fields.contains(QStringLiteral("release")))
            fields.insert(name, xml.attributes().value(QStringLiteral("version")).toString());
        else if (name == QLatin1String("id") || name == QLatin1String("launchable") || name == QLatin1String("binary"))
            fields.insert(name, xml.readElementText());
    }
    // The parser's message travels in the map under a key of its own, so the test can print it. An
    // empty or missing metainfo file ends up here too.
    if (xml.hasError())
        fields.insert(QStringLiteral("error"), xml.errorString());
    return fields;
}

TEST(Metainfo, NamesTheDesktopEntryTheBinaryAndThisVersion)
{
    // A field the metainfo lacks reads as an empty string, so it fails its comparison below.
    const QMap<QString, QString> fields = MetainfoFields();
    EXPECT_FALSE(fields.contains(QStringLiteral("error"))) << fields.value(QStringLiteral("error")).toStdString();
    EXPECT_EQ(fields.value(QStringLiteral("id")), kAppId);
    EXPECT_EQ(fields.value(QStringLiteral("launchable")), kAppId + QStringLiteral(".desktop"));
    EXPECT_EQ(fields.value(QStringLiteral("binary")), QStringLiteral("zorvix"));
    // The newest release must be the version the package is built as.
    EXPECT_EQ(fields.value(QStringLiteral("release")), QStringLiteral(ZORVIX_VERSION));
}

TEST(Metainfo, PassesAppstreamValidation)
{
    const QString appstreamcli = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (appstreamcli.isEmpty())
        GTEST_SKIP() << "appstreamcli is not installed (Debian package appstream)";
    // With --no-net the validator does not try the URLs in the metainfo, so the result does not
    // depend on a network.
    const CommandOutput run = RunCommand(Quoted(appstreamcli) + " validate --no-net " + Quoted(MetainfoPath()));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(HasLineStartingWith(run.output, "E:")) << run.output;
    EXPECT_FALSE(HasLineStartingWith(run.output, "W:")) << run.output;
}

// Every option --help lists, from the text itself.
std::vector<std::string> HelpOptions()
{
    std::vector<std::string> options;
    std::istringstream help(RenderHelpText());
    // Only lines that start with four spaces and a dash are read, so "--" in other text is
    // ignored. In "    -w, --width N" the search finds position 8, the next space is at 15, and
    // the 7 characters between are "--width". An option at the end of its line runs to that end.
    for (std::string line; std::getline(help, line);)
        for (std::size_t at = line.find("--"); line.starts_with("    -") && at != std::string::npos;
             at = line.find("--", at + 2))
            options.push_back(line.substr(at, line.find_first_of(" ,", at) - at));
    return options;
}

// Both pages are where man finds them and list every option of the help.
TEST(ManualPages, ListEveryOptionTheHelpLists)
{
    const std::vector<std::string> options = HelpOptions();
    // The fixed count catches a change in the help's layout that would leave the loops below with
    // little or nothing to check. It has to change whenever an option is added or removed.
    ASSERT_EQ(options.size(), 35u);  // every option once
    for (const char* page : {"zorvix-render.1.gz", "zorvix.1.gz"}) {
        const QString path = Staged(QStringLiteral("share/man/man1/") + QString::fromLatin1(page));
        const CommandOutput roff = RunCommand("gzip -dc " + Quoted(path));
        ASSERT_EQ(roff.status, 0) << page << roff.output;
        EXPECT_TRUE(roff.output.starts_with(".TH ")) << page;
        // Options mentioned only in running text do not count: an option needs a .B line of its
        // own or a share in one.
        std::string entries;  // the lines that name an option entry, as the page shows them
        std::istringstream lines(roff.output);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(".B "))
                entries += line + "\n";
        for (const std::string& option : options) {
            // The pages write a hyphen as \-, so "--width" is looked up as "\-\-width".
            std::string escaped;
            for (const char ch : option)
                escaped += ch == '-' ? std::string("\\-") : std::string(1, ch);
            EXPECT_NE(entries.find(escaped), std::string::npos) << option << " missing in " << page;
        }
    }
}

// The packages' fields and files, as dpkg-deb prints them.
struct Package {
    std::string fields;
    std::string contents;
};

// The packages are built from the same install rules, with their library
// dependencies from dpkg-shlibdeps' reading of each binary: the window's
// must name Qt's and the renderer, the renderer's nothing of a desktop.
class DebPackages : public testing::Test {
protected:
    // The underscore after the name keeps the two packages apart: "zorvix_" does not match a file
    // that starts with "zorvix-render_".
    static Package Built(const QString& folder, const char* name)
    {
        const QStringList debs = QDir(folder).entryList(
            {QString::fromLatin1(name) + QStringLiteral("_" ZORVIX_VERSION "_*.deb")}, QDir::Files);
        // ASSERT_EQ cannot be used in a function that returns a value, so a wrong count is
        // recorded here and an empty Package returned. The caller's checks for required text then
        // fail as well.
        EXPECT_EQ(debs.size(), 1) << name;
        if (debs.size() != 1)
            return {};
        const std::string deb = Quoted(folder + QLatin1Char('/') + debs.front());
        return {RunCommand("dpkg-deb -f " + deb + " Package Version Section Depends").output,
                RunCommand("dpkg-deb -c " + deb).output};
    }
};

TEST_F(DebPackages, TheWindowNeedsQtTheRendererNothingOfADesktop)
{
    // dpkg-shlibdeps is needed as well as dpkg-deb, since the library dependencies checked below
    // come from it.
    for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (Debian packages dpkg and dpkg-dev)";
    const QString folder = QStringLiteral(ZORVIX_DEB_DIR);
    // Packages left from an earlier run would break the rule of one file per name in Built and
    // would also reach lintian. Everything in this folder is deleted, so it must hold nothing
    // else.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    const CommandOutput cpack = RunCommand(Quoted(ZORVIX_CPACK) + " -G DEB --config "
                                           + Quoted(ZORVIX_BUILD_DIR "/CPackConfig.cmake") + " -B " + Quoted(folder));
    ASSERT_EQ(cpack.status, 0) << cpack.output;
    const Package window = Built(folder, "zorvix");
    const Package render = Built(folder, "zorvix-render");
    // The pairs hold pointers to the two packages, so both must outlive the loop. The newline in
    // each prefix demands the full value: "Package: zorvix" alone would also match zorvix-render.
    for (const auto& [package, name] : {std::pair{&window, "zorvix"}, std::pair{&render, "zorvix-render"}}) {
        EXPECT_TRUE(HasLineStartingWith(package->fields, "Package: " + std::string(name) + "\n")) << package->fields;
        EXPECT_TRUE(HasLineStartingWith(package->fields, "Version: " ZORVIX_VERSION "\n")) << package->fields;
        EXPECT_TRUE(HasLineStartingWith(package->fields, "Section: graphics\n")) << package->fields;
    }
    // The trailing space ends a package name, so "libc6 " is not satisfied by a longer name. The
    // renderer is required at exactly this version, so the two packages are upgraded together.
    for (const char* library : {"libqt6widgets6 ", "libqt6gui6 ", "libqt6core6 ", "libc6 ", "fonts-liberation",
                                "zorvix-render (= " ZORVIX_VERSION ")"})
        EXPECT_NE(window.fields.find(library), std::string::npos) << library << " missing in\n" << window.fields;
    for (const char* library : {"libc6 ", "zlib1g "})  // the C++ runtime is linked in
        EXPECT_NE(render.fields.find(library), std::string::npos) << library << " missing in\n" << render.fields;
    // These are fragments, searched for in all the printed fields: "qt" alone already catches
    // libqt6core6.
    for (const char* desktop : {"qt", "libx", "libgl", "libegl", "libxcb", "fontconfig", "libicu", "fonts-"})
        EXPECT_EQ(render.fields.find(desktop), std::string::npos) << desktop << " in\n" << render.fields;

    // The newline keeps ./usr/bin/zorvix-render from passing as the window's program.
    EXPECT_NE(window.contents.find("./usr/bin/zorvix\n"), std::string::npos) << window.contents;
    for (const QString& path :
         {QStringLiteral("./usr/share/applications/%1.desktop"), QStringLiteral("./usr/share/metainfo/%1.metainfo.xml"),
          QStringLiteral("./usr/share/icons/hicolor/64x64/apps/%1.png")})
        EXPECT_NE(window.contents.find(path.arg(kAppId).toStdString()), std::string::npos) << window.contents;
    for (const char* path : {"./usr/bin/zorvix-render", "./usr/share/man/man1/zorvix-render.1.gz",
                             "./usr/share/doc/zorvix-render/copyright"})
        EXPECT_NE(render.contents.find(path), std::string::npos) << render.contents;
    for (const char* path : {"./usr/share/man/man1/zorvix.1.gz", "./usr/share/doc/zorvix/copyright"})
        EXPECT_NE(window.contents.find(path), std::string::npos) << window.contents;
    // Each program has one owner: dpkg refuses to unpack a file that another installed package
    // owns, and the window's package needs the renderer's beside it.
    EXPECT_EQ(render.contents.find("./usr/share/applications"), std::string::npos) << render.contents;
    EXPECT_EQ(window.contents.find("./usr/bin/zorvix-render"), std::string::npos) << window.contents;

    // This skip comes last, so the checks above have run by then, and a failure among them still
    // counts.
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
        GTEST_SKIP() << "lintian is not installed (Debian package lintian)";
    // The pattern stays outside the quotes so that the shell expands it to both packages.
    const CommandOutput lint = RunCommand("lintian --fail-on error,warning " + Quoted(folder) + "/*.deb");
    EXPECT_EQ(lint.status, 0) << lint.output;
}

}  // namespace
}  // namespace zorvix
