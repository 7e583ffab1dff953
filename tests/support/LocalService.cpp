/*
 * Starts a Python HTTPS service as a child process and steers it from the test. The constructor
 * waits for one JSON line that carries the address, the CA file and the keys, and the other
 * methods build on those values. Every command and query goes through control, a blocking POST to
 * a path under _control/, while useForThisProcess points the code under test at the same service
 * through a settings file and environment variables. The destructor ends the process.
 */
#include "LocalService.h"

#include <curl/curl.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace tessary::test
{
namespace
{
// Far beyond any test; a service whose test died without stopping it ends by itself.
constexpr int maxLifetimeSeconds = 900;

// libcurl may call this several times for one reply, so it appends. Returning any number other
// than the bytes received would abort the transfer.
size_t appendTo (char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*> (user)->append (data, size * count);
    return size * count;
}
} // namespace

LocalService::LocalService()
    : process (std::make_unique<juce::ChildProcess>())
{
    // The arguments go in as a list, so a path with spaces needs no quoting. The service keeps its
    // state inside folder, which is declared before process and so exists by now.
    const juce::StringArray command { TESSARY_PYTHON3, TESSARY_LOCAL_SERVICE_SCRIPT, "--state-dir",
                                      juce::String (folder.path().string()) + "/service", "--exit-with-parent",
                                      "--max-seconds", juce::String (maxLifetimeSeconds) };

    // Only standard output is captured, which keeps error output from mixing with the JSON line.
    if (! process->start (command, juce::ChildProcess::wantStdOut))
        throw std::runtime_error ("cannot start the local service");

    // The service prints one JSON line once it listens.
    std::string line;
    // Reads byte by byte because the service keeps running after its line: a larger read would
    // block waiting for more. The loop also ends when the output closes, and an empty or partial
    // line then fails the object test below.
    char c = 0;

    while (process->readProcessOutput (&c, 1) == 1 && c != '\n')
        line += c;

    const auto ready = juce::JSON::parse (juce::String (line));

    if (! ready.isObject())
        throw std::runtime_error ("the local service did not start: " + line);

    base = ready["base_url"].toString().toStdString();
    ca = ready["ca_file"].toString().toStdString();
    updateKey = ready["update_public_key_file"].toString().toStdString();
    appKey = ready["app_client_key"].toString().toStdString();
    libraryKey = ready["library_client_key"].toString().toStdString();
}

LocalService::~LocalService()
{
    // Killing and then waiting, for at most five seconds, comes before the members are destroyed,
    // so the service is not normally still using folder when that goes.
    process->kill();
    process->waitForProcessToFinish (5000);
}

// Adds no separator; base is expected to end with a slash.
std::string LocalService::url (std::string_view path) const
{
    return base + std::string (path);
}

std::string LocalService::settingsText() const
{
    return "ServiceUrl = " + base + "\n"
         + "CaFile = " + ca.string() + "\n"
         + "AppClientKey = " + appKey + "\n"
         + "LibraryClientKey = " + libraryKey + "\n"
         + "UpdatePublicKeyFile = " + updateKey.string() + "\n"
         + "InternetProbeUrl = " + url ("probe") + "\n";
}

void LocalService::useForThisProcess (const std::string& extraSettings) const
{
    const auto settingsFile = folder.path() / "settings.conf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the environment names it.
    std::ofstream (settingsFile) << settingsText() << extraSettings << "\n";

    // setenv copies its strings, so temporaries are fine here. The 1 replaces earlier values, and
    // the variables outlive this object.
    setenv ("TESSARY_SETTINGS_FILE", settingsFile.c_str(), 1);
    setenv ("TESSARY_SERVICE_URL", base.c_str(), 1);
    setenv ("TESSARY_CA_FILE", ca.c_str(), 1);
    setenv ("TESSARY_PROBE_URL", url ("probe").c_str(), 1);
}

juce::var LocalService::control (const std::string& action, const juce::var& arguments) const
{
    // Void arguments give an empty body, which is still sent as a POST because post fields are set
    // below.
    const auto body = arguments.isVoid() ? std::string() : juce::JSON::toString (arguments, true).toStdString();
    const auto address = url ("_control/" + action);
    std::string reply;

    CURL* easy = curl_easy_init();
    curl_easy_setopt (easy, CURLOPT_URL, address.c_str());
    // Keeps libcurl from using signals for timeouts, which is unsuitable in a process with several
    // threads.
    curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (easy, CURLOPT_CAINFO, ca.c_str());
    // The size must be set before COPYPOSTFIELDS, which copies the data at once and uses this
    // length.
    curl_easy_setopt (easy, CURLOPT_POSTFIELDSIZE, static_cast<long> (body.size()));
    curl_easy_setopt (easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    curl_easy_setopt (easy, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, &appendTo);
    curl_easy_setopt (easy, CURLOPT_WRITEDATA, &reply);
    const auto result = curl_easy_perform (easy);
    // Released before the result is tested, so the throw below does not leak the handle.
    curl_easy_cleanup (easy);

    // Only a failed transfer throws. An HTTP error status still counts as CURLE_OK here, and its
    // body is parsed like any other.
    if (result != CURLE_OK)
        throw std::runtime_error ("local service control " + action + " failed: " + curl_easy_strerror (result));

    return juce::JSON::parse (juce::String::fromUTF8 (reply.data(), static_cast<int> (reply.size())));
}

void LocalService::fail (std::initializer_list<std::pair<const char*, juce::var>> rule) const
{
    control ("fail", object (rule));
}

void LocalService::clearFailures() const { control ("clear-failures"); }
void LocalService::release() const { control ("release"); }
void LocalService::set (const juce::var& changes) const { control ("set", changes); }

void LocalService::offerSoftwareUpdate (const juce::String& version) const
{
    set (object ({ { "software_update", object ({ { "latest_release_version", version } }) } }));
}
void LocalService::clearLog() const { control ("clear-log"); }
juce::var LocalService::state() const { return control ("state"); }

juce::var LocalService::phoneFinishedOnboarding (const juce::String& name) const
{
    // Without a name the body is an object with no members, not one with an empty name.
    return control ("phone-finished", name.isEmpty() ? object ({}) : object ({ { "name", name } }));
}

juce::Array<juce::var> LocalService::requests() const
{
    juce::Array<juce::var> result;
    // The reply is held in a variable because getArray returns a pointer into it. A reply without
    // a list leaves the result empty.
    const auto log = control ("log");

    if (const auto* list = log["requests"].getArray())
        result = *list;

    return result;
}

// Fetches the whole log anew on each call and keeps its order. The path must match exactly; a
// prefix finds nothing.
juce::Array<juce::var> LocalService::requestsTo (std::string_view path) const
{
    juce::Array<juce::var> result;

    for (const auto& request : requests())
        if (request["path"].toString().toStdString() == path)
            result.add (request);

    return result;
}

// The returned var shares ownership of the reference-counted object, so nobody deletes it by hand.
// A repeated name keeps the last value.
juce::var LocalService::object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* result = new juce::DynamicObject();

    for (const auto& [name, value] : members)
        result->setProperty (name, value);

    return juce::var (result);
}
} // namespace tessary::test
