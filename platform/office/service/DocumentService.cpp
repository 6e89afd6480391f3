#include "office/service/DocumentService.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <osl/file.hxx>
#include <random>
#include <string_view>
#include <thread>
#include <tuple>

#include "office/service/DropDownFieldFonts.h"
#include "office/service/OfficeProcess.h"
#include "office/service/SummaryWriteBack.h"
#include "win/Utf8.h"

namespace office {

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

namespace fs = std::filesystem;

namespace {

constexpr char kWalkerService[] = "org.tavilo.office.DocumentWalker";
constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr int kFirstStartRestartCode =
    81;  // a fresh profile's first start asks to be started again

OUString Ascii(const char* s) {
    return OUString::createFromAscii(s);
}
OUString Utf8ToOU(const std::string& s) {
    return rtl::OStringToOUString(rtl::OString(s.data(), static_cast<sal_Int32>(s.size())),
                                  RTL_TEXTENCODING_UTF8);
}
std::string OUToUtf8(const OUString& s) {
    return rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8).getStr();
}

// A file URL names bytes: a host name that is no UTF-8 (8-bit names as old archives
// leave them) is written byte for byte, each byte beyond ASCII as %XX.
OUString RawFileUrl(const std::string& absolutePath) {
    std::string url = "file://";
    for (const char c : absolutePath) {
        const auto byte = static_cast<unsigned char>(c);
        // ASCII letters and digits by their values: the program's locale may count
        // bytes beyond ASCII as letters.
        const bool unreserved = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                                (byte >= 'a' && byte <= 'z') || std::strchr("/-._~", c);
        if (unreserved) {
            url += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            url += escaped;
        }
    }
    return OUString::createFromAscii(url.c_str());
}

OUString FileUrl(const std::string& hostPath) {
    const std::string absolute = fs::absolute(hostPath).string();
    if (!win::utf8::IsValid(absolute, win::utf8::kStrictUtf8)) return RawFileUrl(absolute);
    OUString url;
    if (osl::FileBase::getFileURLFromSystemPath(Utf8ToOU(absolute), url) != osl::FileBase::E_None)
        throw DocumentServiceError("not a usable path: " + hostPath);
    return url;
}

css::beans::PropertyValue Property(const char* name, const Any& value) {
    css::beans::PropertyValue p;
    p.Name = Ascii(name);
    p.Value = value;
    return p;
}

css::beans::NamedValue Named(const char* name, const Any& value) {
    return css::beans::NamedValue(Ascii(name), value);
}

// The component context of this process's side of the pipe, made once: it only needs
// the office's type and service registries.
Reference<css::uno::XComponentContext> LocalContext(const fs::path& folder) {
    static std::mutex mutex;
    static Reference<css::uno::XComponentContext>* context = nullptr;
    std::lock_guard lock(mutex);
    if (!context) {
        fs::path ini = folder / "uno.ini";
        std::ofstream(ini) << "[Bootstrap]\n"
                           << "UNO_TYPES=file://" TAVILO_OFFICE_PROGRAM
                              "/types.rdb file://" TAVILO_OFFICE_PROGRAM "/types/offapi.rdb\n"
                           << "UNO_SERVICES=file://" TAVILO_OFFICE_PROGRAM "/services.rdb\n";
        // Kept for the life of the process: the URE cannot be taken down and set up again.
        context = new Reference<css::uno::XComponentContext>(
            cppu::defaultBootstrap_InitialComponentContext(FileUrl(ini.string())));
    }
    return *context;
}

// The office's export filters by the import filter a file was detected with.
std::string ExportFilterFor(const std::string& importFilter, Family family) {
    if (importFilter == "MS Word 97" || importFilter == "Rich Text Format" ||
        importFilter == "MS Excel 97" || importFilter == "MS PowerPoint 97" ||
        importFilter == "HTML (StarWriter)")
        return importFilter;
    if (importFilter.rfind("HTML", 0) == 0 || importFilter.rfind("writerweb", 0) == 0)
        return "HTML (StarWriter)";
    switch (family) {
        case Family::Text:
            return "MS Word 97";
        case Family::Spreadsheet:
            return "MS Excel 97";
        case Family::Presentation:
            return "MS PowerPoint 97";
    }
    return {};
}

bool AcceptedFilter(const std::string& filter, Family family) {
    static const char* const text[] = {"MS Word 97",
                                       "MS Word 95",
                                       "MS WinWord 6.0",
                                       "MS WinWord 5",
                                       "Rich Text Format",
                                       "HTML (StarWriter)",
                                       "HTML",
                                       "writerweb_HTML",
                                       "StarOffice XML (Writer)",
                                       "writer8",
                                       "OpenDocument Text Flat XML"};
    static const char* const sheets[] = {"MS Excel 97",     "MS Excel 95",
                                         "MS Excel 5.0/95", "MS Excel 4.0",
                                         "calc8",           "OpenDocument Spreadsheet Flat XML"};
    static const char* const slides[] = {"MS PowerPoint 97", "impress8",
                                         "OpenDocument Presentation Flat XML"};
    auto in = [&](const auto& list) {
        for (const char* name : list)
            if (filter == name) return true;
        return false;
    };
    switch (family) {
        case Family::Text:
            return in(text);
        case Family::Spreadsheet:
            return in(sheets);
        case Family::Presentation:
            return in(slides);
    }
    return false;
}

std::optional<Family> FamilyOf(const Reference<css::lang::XComponent>& document) {
    if (Reference<css::text::XTextDocument>(document, UNO_QUERY).is()) return Family::Text;
    if (Reference<css::sheet::XSpreadsheetDocument>(document, UNO_QUERY).is())
        return Family::Spreadsheet;
    Reference<css::lang::XServiceInfo> info(document, UNO_QUERY);
    if (info.is() && info->supportsService(Ascii("com.sun.star.presentation.PresentationDocument")))
        return Family::Presentation;
    return std::nullopt;
}

// The font of each drop-down of the main text once the changes are applied, in the
// order of the text: writing an entry gives the field's place the format of the entry,
// so the last entry written decides; a field none of whose entries changed keeps its
// loaded font. Empty when a field has no entries to tell.
std::vector<std::u16string> DropDownFonts(const Document& loaded, const Changes& changes) {
    constexpr int kDropDown = 83;
    std::vector<std::u16string> fonts;
    for (const Story& story : loaded.stories) {
        if (story.kind != StoryKind::FormField || story.fieldType != kDropDown) continue;
        std::u16string font =
            story.runs.empty() ? std::u16string() : story.runs.front().format.font;
        const std::string prefix = story.id + "/";
        for (const RunChange& change : changes.runs)
            if (change.origin.starts_with(prefix) && !change.pieces.empty())
                font = change.pieces.front().format.font;
        fonts.push_back(std::move(font));
    }
    return fonts;
}

// Seconds since start.
double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char* FamilyName(Family family) {
    switch (family) {
        case Family::Text:
            return "a text document";
        case Family::Spreadsheet:
            return "a spreadsheet";
        case Family::Presentation:
            return "a presentation";
    }
    return "";
}

// The office settings of a new profile: the version of the last start (without it
// every start repeats the first-start checks), no lock files beside documents (a
// killed office would leave them, and they make the next load fail), no macros, and
// no connection to anything a document links (pictures, style sheets, frames on other
// machines): every such fetch is sent to a proxy on port 1 of this machine, where only
// a privileged program could listen, so it fails at once and the link stays as it is.
constexpr char kProfileSettings[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>7.4</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseLocking" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetProxyType" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPProxyName" oor:op="fuse"><value>127.0.0.1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPProxyPort" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPSProxyName" oor:op="fuse"><value>127.0.0.1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPSProxyPort" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetFTPProxyName" oor:op="fuse"><value>127.0.0.1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetFTPProxyPort" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetNoProxy" oor:op="fuse"><value></value></prop></item>
</oor:items>
)";

std::string WalkerLibrary() {
    const char* overridden = std::getenv("TAVILO_OFFICE_WALKER");
    return overridden && *overridden ? overridden : TAVILO_OFFICE_WALKER;
}

// The list, in a service's folder, of the socket files its office bound.
constexpr char kOfficeSocketList[] = "office.sockets";

// Removes the socket files listed in the folder of a service whose program ended
// without ending its office. Only a folder of this user's is trusted, and only the
// office's pipes are taken from it: files named "OSL_PIPE_..." in /tmp or /var/tmp,
// where the office binds them.
void RemoveListedSockets(const fs::path& serviceFolder) {
    struct stat st {};
    if (lstat(serviceFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return;
    std::ifstream list(serviceFolder / kOfficeSocketList);
    for (std::string line; std::getline(list, line);) {
        const fs::path socket = line;
        const fs::path folder = socket.parent_path();
        if (socket.filename().string().starts_with("OSL_PIPE_") &&
            (folder == "/tmp" || folder == "/var/tmp"))
            RemoveSocketFile(line);
    }
}

// A folder only this user can enter, under a name nobody can take first: the office
// loads its profile and components from it and keeps its temporary copies of the
// documents there.
fs::path NewPrivateFolder(const fs::path& temporary) {
    std::string pattern =
        (temporary / ("tavilo-office-" + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw fs::filesystem_error("cannot make the office's folder", pattern,
                                   std::error_code(errno, std::generic_category()));
    return pattern;
}

// A pipe name nobody can take first: a program that listened under the name we give
// the office would take our calls in its place.
std::string NewPipeName() {
    std::random_device random;
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%08x%08x", random(), random());
    return "tavilo-office-" + std::to_string(getpid()) + "-" + suffix;
}

// The folder, locked for as long as the returned descriptor stays open; -1 when
// another process holds it (or it cannot be opened).
int LockFolder(const fs::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether the folder locked through lock is still the one at path: a clean-up by
// another service may have locked and removed a folder made a moment before.
bool StillAt(int lock, const fs::path& path) {
    struct stat held {};
    struct stat named {};
    return fstat(lock, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// A new private folder and the descriptor that holds its lock. Between making a
// folder and locking it, a clean-up by a service of another program can take it for
// a leftover: then another folder is made.
std::pair<fs::path, int> NewHeldFolder(const fs::path& temporary) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        fs::path folder = NewPrivateFolder(temporary);
        const int lock = LockFolder(folder);
        if (lock >= 0 && StillAt(lock, folder)) return {folder, lock};
        if (lock >= 0) close(lock);
    }
    throw fs::filesystem_error("cannot hold a folder for the office", temporary,
                               std::make_error_code(std::errc::device_or_resource_busy));
}

// Whether name is one NewPrivateFolder gives, "tavilo-office-<number>-...": other
// files and folders of ours share the start of it.
bool IsServiceFolderName(std::string_view name) {
    constexpr std::string_view kPrefix = "tavilo-office-";
    if (!name.starts_with(kPrefix)) return false;
    name.remove_prefix(kPrefix.size());
    const std::size_t digits = name.find_first_not_of("0123456789");
    return digits > 0 && digits != std::string_view::npos && name[digits] == '-';
}

// Removes what services of programs that no longer run left in the temporary folder
// (a killed program cannot clean up after itself, and its office was killed with it).
// A service holds the lock of its folder while it lives, so a folder nobody holds is a
// leftover; the number in its name is no proof either way: a program in another
// process namespace that shares the folder has numbers that mean nothing here, and a
// dead program's number may have been given to another process since.
void RemoveLeftovers(const fs::path& temporary) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(temporary, error)) {
        if (!IsServiceFolderName(entry.path().filename().string())) continue;
        const int lock = LockFolder(entry.path());
        if (lock < 0) continue;
        RemoveListedSockets(entry.path());
        std::error_code ignored;
        fs::remove_all(entry.path(), ignored);
        close(lock);
    }
}

// The live services. At exit they let go of the office before the pipe bridge's own
// statics are destroyed: the bridge is loaded on first use, after a static service
// was made, so the service's destructor would run too late.
std::mutex& LiveMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<DocumentService::State*>& Live() {
    static std::vector<DocumentService::State*> live;
    return live;
}
void EndEveryOffice();

}  // namespace

struct DocumentService::State {
    std::recursive_mutex mutex;
    OfficeSupervisor supervisor;
    std::chrono::milliseconds callLimit{60000};
    fs::path folder;      // profile, temporary folder, settings and log of this service
    int folderLock = -1;  // held while the service lives
    pid_t pid = 0;
    // The socket files of the office's pipes, which a killed office leaves behind.
    std::vector<std::string> officeSockets;
    int generation = 0;
    // The pipe bridge to the office; its own, so that ending the office can end the
    // bridge's threads too (left running at the program's end, a bridge thread that sees
    // its office go lets go of type descriptions while the exit tears them down).
    Reference<css::bridge::XBridge> bridge;
    Reference<css::frame::XComponentLoader> loader;
    Reference<css::task::XJob> walker;

    State() {
        RemoveLeftovers(fs::temp_directory_path());
        std::tie(folder, folderLock) = NewHeldFolder(fs::temp_directory_path());
        fs::create_directories(folder / "tmp");
        std::lock_guard lock(LiveMutex());
        Live().push_back(this);
    }

    ~State() {
        {
            std::lock_guard lock(LiveMutex());
            std::erase(Live(), this);
        }
        EndOffice();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        if (folderLock >= 0) close(folderLock);
    }

    // An office found ended is reaped here, and its pid let go with it: the system may
    // give that pid to any new process, which ending the office must not touch.
    bool Alive() {
        if (pid > 0 && ExitCodeIfEnded(pid)) pid = 0;
        return pid > 0;
    }

    void EndOffice() {
        if (pid > 0) KillAndReap(pid);
        pid = 0;
        for (const std::string& socket : officeSockets) RemoveSocketFile(socket);
        officeSockets.clear();
        loader.clear();
        walker.clear();
        EndBridge();
        ++generation;
    }

    // Disposes the bridge, which waits for its threads (the office is gone, so none of
    // them waits on it).
    void EndBridge() {
        Reference<css::lang::XComponent> component(bridge, UNO_QUERY);
        bridge.clear();
        if (!component.is()) return;
        try {
            component->dispose();
        } catch (const css::uno::Exception&) {
            // A bridge that cannot be disposed is already going.
        }
    }

    // A bridge to the office listening on pipe, and the office's component context
    // through it; nothing while the office does not listen yet.
    Reference<css::uno::XComponentContext> Connect(
        const Reference<css::uno::XComponentContext>& local, const std::string& pipe) {
        Reference<css::connection::XConnection> connection;
        try {
            connection =
                css::connection::Connector::create(local)->connect(Utf8ToOU("pipe,name=" + pipe));
        } catch (const css::connection::NoConnectException&) {
            return nullptr;
        }
        bridge = css::bridge::BridgeFactory::create(local)->createBridge(
            Utf8ToOU(pipe), Ascii("urp"), connection, nullptr);
        return Reference<css::uno::XComponentContext>(
            bridge->getInstance(Ascii("StarOffice.ComponentContext")), UNO_QUERY);
    }

    void WriteProfileFiles() {
        fs::path settings = folder / "profile" / "user" / "registrymodifications.xcu";
        if (!fs::exists(settings)) {
            fs::create_directories(settings.parent_path());
            std::ofstream(settings) << kProfileSettings;
        }
        std::ofstream(folder / "walker.components")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            << "<components xmlns=\"http://openoffice.org/2010/uno-components\">\n"
            << " <component loader=\"com.sun.star.loader.SharedLibrary\" uri=\""
            << OUToUtf8(FileUrl(WalkerLibrary())) << "\">\n"
            << "  <implementation name=\"" << kWalkerService << "\"><service name=\""
            << kWalkerService << "\"/></implementation>\n"
            << " </component>\n</components>\n";
    }

    // Starts the office and connects to it.
    void StartOffice() {
        static std::once_flag pipeSignal;
        std::call_once(pipeSignal, [] {
            // A reference let go of after the office died is written to a pipe nobody
            // reads: that must fail the write, not end this program.
            struct sigaction current {};
            if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
                signal(SIGPIPE, SIG_IGN);
        });
        EndOffice();
        WriteProfileFiles();
        Reference<css::uno::XComponentContext> local = LocalContext(folder);
        // Named anew at each start: every service of the program has an office of its own.
        const std::string pipe = NewPipeName();
        std::vector<std::string> arguments = {
            "--headless", "--invisible", "--norestore", "--nologo", "--nodefault", "--nolockcheck",
            "-env:UserInstallation=" + OUToUtf8(FileUrl((folder / "profile").string())),
            // The office's own services and our walker; no extensions of users or the system.
            "-env:URE_MORE_SERVICES=<file://" TAVILO_OFFICE_PROGRAM "/services>* " +
                OUToUtf8(FileUrl((folder / "walker.components").string())),
            "--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext"};
        std::vector<std::string> environment = {"TMPDIR=" + (folder / "tmp").string(),
                                                "SAL_USE_VCLPLUGIN=svp"};
        auto due = std::chrono::steady_clock::now() + kStartLimit;
        pid = supervisor.Start(TAVILO_OFFICE_PROGRAM "/soffice.bin", arguments, environment,
                               (folder / "office.log").string());
        Reference<css::uno::XComponentContext> remote;
        while (!remote.is()) {
            if (auto code = ExitCodeIfEnded(pid)) {
                pid = 0;
                if (*code != kFirstStartRestartCode)
                    throw DocumentServiceError("LibreOffice ended while starting (exit code " +
                                               std::to_string(*code) + "); see " +
                                               (folder / "office.log").string());
                pid = supervisor.Start(TAVILO_OFFICE_PROGRAM "/soffice.bin", arguments, environment,
                                       (folder / "office.log").string());
            }
            if (std::chrono::steady_clock::now() > due) {
                EndOffice();
                throw DocumentServiceError("LibreOffice did not start within 60 s");
            }
            remote = Connect(local, pipe);
            if (!remote.is()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Both of its pipes are bound once the office answers on the one named here.
        // Listed in the folder too: if this program is killed, the office goes with
        // it, and a later service removes them.
        officeSockets = BoundSocketFiles(pid);
        std::ofstream list(folder / kOfficeSocketList, std::ios::trunc);
        for (const std::string& socket : officeSockets) list << socket << '\n';
        static std::once_flag atExit;
        std::call_once(atExit, [] { std::atexit(EndEveryOffice); });
        loader.set(css::frame::Desktop::create(remote), UNO_QUERY_THROW);
        walker.set(
            remote->getServiceManager()->createInstanceWithContext(Ascii(kWalkerService), remote),
            UNO_QUERY);
        if (!walker.is()) {
            EndOffice();
            throw DocumentServiceError("LibreOffice does not know the document walker component " +
                                       WalkerLibrary());
        }
    }

    void EnsureOffice() {
        if (!loader.is() || !Alive()) StartOffice();
    }

    // Runs one call into the office under the time limit. A call that outlives it has
    // its office killed; an office that ended is let go, so the next call starts one.
    template <typename F>
    auto Call(const std::string& what, F call) {
        OfficeSupervisor::Deadline deadline(supervisor, pid, callLimit);
        try {
            return call();
        } catch (const css::lang::DisposedException&) {
            Lost(deadline.Stop(), what);
        } catch (const css::uno::Exception& e) {
            // The watch ends before the office may be found ended and reaped: its pid
            // may then be given to another process, which the watch must not kill.
            const bool expired = deadline.Stop();
            if (expired || !Alive()) Lost(expired, what);
            throw DocumentServiceError("LibreOffice failed while " + what + ": " +
                                       OUToUtf8(e.Message));
        }
    }

    // expired: the call outlived its limit (and the office was killed for it).
    [[noreturn]] void Lost(bool expired, const std::string& what) {
        EndOffice();
        if (expired)
            throw DocumentServiceError("LibreOffice did not answer within " +
                                       std::to_string(callLimit.count()) + " ms while " + what +
                                       "; it was ended");
        throw DocumentServiceError("LibreOffice ended while " + what);
    }

    // Closes the document on the office's main thread, like the other steps.
    void CloseDocument(const Reference<css::lang::XComponent>& document) {
        Sequence<css::beans::NamedValue> job(2);
        job[0] = Named("Command", Any(Ascii("close")));
        job[1] = Named("Document", Any(document));
        walker->execute(job);
    }
};

namespace {

std::atomic<bool> exiting = false;

// References into an office let go of after the bridge is gone: releasing them would
// call into it, so they are kept (reachable) until the process ends.
std::vector<Reference<css::lang::XComponent>>& Graveyard() {
    static auto* graveyard = new std::vector<Reference<css::lang::XComponent>>;
    return *graveyard;
}

void EndEveryOffice() {
    exiting = true;
    std::lock_guard lock(LiveMutex());
    for (DocumentService::State* state : Live()) {
        std::lock_guard stateLock(state->mutex);
        state->EndOffice();
    }
}

}  // namespace

struct OfficeDocument::Impl {
    DocumentService::State* service = nullptr;
    int generation = 0;
    Reference<css::lang::XComponent> component;
    Document loaded;
    bool stale = false;          // the office's document changed since the walk in loaded
    bool changedInPart = false;  // an apply failed part-way: it was closed unstored
    std::optional<Summary> summary;
    OfficeDocument::Times times;

    ~Impl() { Close(); }

    void Close() {
        if (!component.is()) return;
        std::lock_guard lock(service->mutex);
        if (generation == service->generation && service->Alive()) {
            try {
                service->Call("closing a document", [&] {
                    service->CloseDocument(component);
                    return 0;
                });
            } catch (const DocumentServiceError&) {
                // The office went away: the document went with it.
            }
        }
        if (exiting)
            Graveyard().push_back(std::move(component));
        else
            component.clear();
    }
};

std::string FilterName(FileFormat format) {
    switch (format) {
        case FileFormat::AsLoaded:
            return {};
        case FileFormat::Word97:
            return "MS Word 97";
        case FileFormat::RichText:
            return "Rich Text Format";
        case FileFormat::Html:
            return "HTML (StarWriter)";
        case FileFormat::Excel97:
            return "MS Excel 97";
        case FileFormat::PowerPoint97:
            return "MS PowerPoint 97";
    }
    return {};
}

DocumentService& DocumentService::Instance() {
    static DocumentService service;
    return service;
}

DocumentService::DocumentService() : state_(std::make_unique<State>()) {}
DocumentService::~DocumentService() = default;

void DocumentService::SetCallLimit(std::chrono::milliseconds limit) {
    std::lock_guard lock(state_->mutex);
    state_->callLimit = limit;
}

int DocumentService::OfficePid() const {
    std::lock_guard lock(state_->mutex);
    return state_->Alive() ? state_->pid : 0;
}

void DocumentService::Shutdown() {
    std::lock_guard lock(state_->mutex);
    state_->EndOffice();
}

OfficeDocument DocumentService::Load(const std::string& hostPath, Family family) {
    std::error_code error;
    if (!fs::is_regular_file(hostPath, error))
        throw DocumentServiceError("no such file: " + hostPath);
    if (fs::file_size(hostPath, error) == 0)
        throw DocumentServiceError("the file is empty: " + hostPath);

    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    s.EnsureOffice();
    auto impl = std::make_unique<OfficeDocument::Impl>();
    impl->service = &s;
    impl->generation = s.generation;
    impl->summary = ReadSummary(hostPath);

    // The walker adds a handler of its own that refuses whatever the office asks: no
    // object of this process is left referenced by the office's documents.
    Sequence<css::beans::PropertyValue> arguments(4);
    arguments[0] = Property("Hidden", Any(true));
    arguments[1] = Property("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE));
    arguments[2] = Property("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE));
    arguments[3] = Property("Silent", Any(true));
    bool passwordAsked = false;
    OUString url = FileUrl(hostPath);
    auto started = std::chrono::steady_clock::now();
    impl->component = s.Call("loading " + hostPath, [&] {
        // The walker loads it on the office's main thread and locks it at once.
        Sequence<css::beans::NamedValue> job(3);
        job[0] = Named("Command", Any(Ascii("load")));
        job[1] = Named("URL", Any(url));
        job[2] = Named("Arguments", Any(arguments));
        Sequence<css::beans::NamedValue> result;
        s.walker->execute(job) >>= result;
        Reference<css::lang::XComponent> component;
        for (const auto& value : result) {
            if (value.Name == "Document") value.Value >>= component;
            if (value.Name == "PasswordAsked") value.Value >>= passwordAsked;
        }
        return component;
    });
    impl->times.load = Since(started);
    if (!impl->component.is()) {
        if (passwordAsked)
            throw DocumentServiceError("the file is protected by a password: " + hostPath);
        throw DocumentServiceError(
            "LibreOffice could not read the file (damaged or of an unknown kind): " + hostPath);
    }

    std::string filter = s.Call("reading the format of " + hostPath, [&] {
        OUString name;
        Reference<css::frame::XModel> model(impl->component, UNO_QUERY);
        if (model.is())
            for (const auto& arg : model->getArgs())
                if (arg.Name == "FilterName") arg.Value >>= name;
        return OUToUtf8(name);
    });
    std::optional<Family> found =
        s.Call("reading the kind of " + hostPath, [&] { return FamilyOf(impl->component); });
    if (found != family || !AcceptedFilter(filter, family)) {
        impl.reset();  // closes it
        throw DocumentServiceError("the file is not " + std::string(FamilyName(family)) +
                                   " (LibreOffice read it as \"" + filter + "\"): " + hostPath);
    }

    started = std::chrono::steady_clock::now();
    std::string json = s.Call("walking " + hostPath, [&] {
        Sequence<css::beans::NamedValue> job(2);
        job[0] = Named("Command", Any(Ascii("walk")));
        job[1] = Named("Document", Any(impl->component));
        OUString result;
        s.walker->execute(job) >>= result;
        return OUToUtf8(result);
    });
    impl->times.walk = Since(started);
    try {
        impl->loaded = DocumentFromJson(json);
    } catch (const std::exception& e) {
        throw DocumentServiceError("the walk of " + hostPath +
                                   " gave no readable stories: " + e.what());
    }
    impl->loaded.filter = filter;
    return OfficeDocument(std::move(impl));
}

OfficeDocument::OfficeDocument(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OfficeDocument::OfficeDocument(OfficeDocument&&) noexcept = default;
OfficeDocument& OfficeDocument::operator=(OfficeDocument&&) noexcept = default;
OfficeDocument::~OfficeDocument() = default;

const Document& OfficeDocument::Loaded() const {
    if (impl_->stale && impl_->component.is()) {
        // The saved changes moved the runs: walk the changed document again.
        DocumentService::State& s = *impl_->service;
        std::lock_guard lock(s.mutex);
        // The office that held the document is gone: it has no walker, or a new one
        // that knows nothing of the document (a call would end it for the others).
        if (impl_->generation != s.generation || !s.Alive())
            throw DocumentServiceError(
                "LibreOffice ended after the document was saved; load it again");
        std::string json = s.Call("walking a saved document", [&] {
            Sequence<css::beans::NamedValue> job(2);
            job[0] = Named("Command", Any(Ascii("walk")));
            job[1] = Named("Document", Any(impl_->component));
            OUString result;
            s.walker->execute(job) >>= result;
            return OUToUtf8(result);
        });
        std::string filter = impl_->loaded.filter;
        impl_->loaded = DocumentFromJson(json);
        impl_->loaded.filter = filter;
        impl_->stale = false;
    }
    return impl_->loaded;
}

void OfficeDocument::Save(const Changes& changes, const std::string& hostPath, FileFormat format) {
    if (impl_ && impl_->changedInPart)
        throw DocumentServiceError(
            "an earlier change of the document failed part-way and it was closed without being "
            "stored; load it again");
    if (!impl_ || !impl_->component.is()) throw DocumentServiceError("the document is closed");
    DocumentService::State& s = *impl_->service;
    std::lock_guard lock(s.mutex);
    if (impl_->generation != s.generation || !s.Alive())
        throw DocumentServiceError(
            "LibreOffice ended after the document was loaded; load it again");
    auto started = std::chrono::steady_clock::now();
    impl_->times.apply = 0;
    const std::vector<std::u16string> dropDownFonts = DropDownFonts(impl_->loaded, changes);
    if (!changes.empty()) {
        std::string request = ChangesToJson(changes);
        bool refused = false;
        try {
            s.Call("changing the document", [&] {
                Sequence<css::beans::NamedValue> job(3);
                job[0] = Named("Command", Any(Ascii("apply")));
                job[1] = Named("Document", Any(impl_->component));
                job[2] = Named("Request", Any(Utf8ToOU(request)));
                try {
                    return s.walker->execute(job);
                } catch (const css::lang::IllegalArgumentException& e) {
                    // Refused before the first change: the document is as it was.
                    refused = true;
                    throw DocumentServiceError("LibreOffice refused the changes: " +
                                               OUToUtf8(e.Message));
                }
            });
        } catch (const DocumentServiceError& e) {
            if (refused) throw;
            // The office's document may hold some of the changes: it must never be
            // stored, so it is closed, and this document refuses every later save.
            impl_->changedInPart = true;
            impl_->Close();
            throw DocumentServiceError(std::string(e.what()) +
                                       "; the document was closed without being stored");
        }
        impl_->stale = true;
        impl_->times.apply = Since(started);
    }
    std::string filter = format == FileFormat::AsLoaded
                             ? ExportFilterFor(impl_->loaded.filter, impl_->loaded.family)
                             : FilterName(format);
    OUString url = FileUrl(hostPath);
    started = std::chrono::steady_clock::now();
    s.Call("storing " + hostPath, [&] {
        Sequence<css::beans::PropertyValue> arguments(2);
        arguments[0] = Property("FilterName", Any(Utf8ToOU(filter)));
        arguments[1] = Property("Overwrite", Any(true));
        // On the office's main thread, like the other steps.
        Sequence<css::beans::NamedValue> job(4);
        job[0] = Named("Command", Any(Ascii("store")));
        job[1] = Named("Document", Any(impl_->component));
        job[2] = Named("URL", Any(url));
        job[3] = Named("Arguments", Any(arguments));
        return s.walker->execute(job);
    });
    impl_->times.store = Since(started);
    // Storing lays a text document out, and the layout parts a text portion where a page
    // ends inside it: the runs of the last walk are no longer where their origins say.
    if (impl_->loaded.family == Family::Text) impl_->stale = true;
    if (filter == "MS Word 97") {
        try {
            (void)GiveDropDownFieldsTheirFonts(hostPath, dropDownFonts);
        } catch (const std::exception& e) {
            throw DocumentServiceError("the drop-down fields of " + hostPath +
                                       " could not be written: " + e.what());
        }
    }
    bool compound =
        filter == "MS Word 97" || filter == "MS Excel 97" || filter == "MS PowerPoint 97";
    if (compound && impl_->summary) {
        try {
            WriteSummary(hostPath, *impl_->summary);
        } catch (const std::exception& e) {
            throw DocumentServiceError("the summary information of " + hostPath +
                                       " could not be written: " + e.what());
        }
    }
}

void OfficeDocument::Close() {
    if (impl_) impl_->Close();
}

const OfficeDocument::Times& OfficeDocument::StepTimes() const {
    return impl_->times;
}

}  // namespace office

// LeakSanitizer: the UNO runtime caches type descriptions for the life of the process
// and never frees them; these are the only findings in a program that uses the
// service, and they are inside libuno_cppu.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:typelib_typedescription_getByName\n"
           "leak:typelib_typedescription_newMIInterface\n"
           "leak:typelib_typedescriptionreference_new\n";
}
