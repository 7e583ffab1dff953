#pragma once

#include <juce_core/juce_core.h>

#include "TemporaryDirectory.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace tessary::test
{
/** Runs tools/local-service for one test: HTTPS on a free loopback port, with a CA made when it starts.

    @code
        LocalService service;
        service.useForThisProcess();          // the client now talks to it and trusts its CA
        service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", "drop" } });
        ... run the code under test ...
        auto requests = service.requestsTo ("status-check/v1.0");
    @endcode

    Failure rules (fail): "endpoint" is a path without a leading "/" (for files a prefix such as "files/hrtf");
    "mode" is one of
      JSON endpoints: "codes" (the normal reply with "http_status", "status_code" (null removes it),
                      "return_code", "exec_id", "part" + "part_status_code"/"part_return_code"/"part_missing"),
                      "drop", "malformed", "empty", "array", "body" (send "body"), "gzip" (the reply
                      compressed), "slow" ("delay_ms"), "hold" (answered normally once release() is
                      called; "hold_ms" guards a hang, default 120000);
      downloads:      "codes" ("http_status"), "drop", "short" ("after_bytes"), "stall" ("after_bytes",
                      "stall_ms"), "trickle" ("chunk_bytes", "interval_ms"), "no_length", "slow",
                      "redirect" ("redirects", "to_http": the last one to the plain-HTTP listener),
                      "oversize" ("bytes", "announce"), "hold" (as for JSON endpoints);
    and "times" limits how many requests it hits (default: all). The service stops with the object.
    Throws std::runtime_error when the service cannot start. */
class LocalService
{
public:
    LocalService();
    ~LocalService();

    LocalService (const LocalService&) = delete;
    LocalService& operator= (const LocalService&) = delete;

    /** "https://127.0.0.1:<port>/" */
    const std::string& baseUrl() const noexcept { return base; }
    /** baseUrl() followed by `path` (no leading "/"). */
    std::string url (std::string_view path) const;
    const std::filesystem::path& caFile() const noexcept { return ca; }
    /** Public key that verifies the installer the service serves. */
    const std::filesystem::path& updatePublicKeyFile() const noexcept { return updateKey; }
    const std::string& appClientKey() const noexcept { return appKey; }
    const std::string& libraryClientKey() const noexcept { return libraryKey; }

    /** Settings-file lines that point the client at this service (address, CA, client keys, update key,
        internet probe page). */
    std::string settingsText() const;

    /** Writes settingsText() plus `extraSettings` into a settings file of its own and points this process at
        it and at the service (TESSARY_SETTINGS_FILE, TESSARY_SERVICE_URL, TESSARY_CA_FILE, TESSARY_PROBE_URL). */
    void useForThisProcess (const std::string& extraSettings = {}) const;

    /** POSTs `arguments` to /_control/<action> and returns the parsed answer (void when none). */
    juce::var control (const std::string& action, const juce::var& arguments = {}) const;

    /** Adds a failure rule, given as name/value pairs (see the class comment). */
    void fail (std::initializer_list<std::pair<const char*, juce::var>> rule) const;
    void clearFailures() const;

    /** Lets every request that a "hold" rule keeps waiting go on to its answer. */
    void release() const;

    /** Changes the service's state: {"software_update": {...}, "account": {...}, "resources": {...},
        "tessary_update_message": text, "in_app_messages": [...], "installer": "signed"|"unsigned"|"bad_signature",
        "installer_program": path of a program served, signed, in place of the script installer}. */
    void set (const juce::var& changes) const;

    /** Publishes `version` as the newest release, which the service then offers to every client of an older
        version (by default it offers no update). */
    void offerSoftwareUpdate (const juce::String& version = "2.3.0.8") const;

    /** The phone finished an onboarding: a new profile, selected, and "hrtf_requested" one higher.
        Returns the profile ({"img_id", "name", "hrtf_ids", "tessary_id"}). */
    juce::var phoneFinishedOnboarding (const juce::String& name = {}) const;

    /** {"account", "profiles", "selection", "on_file", "sessions", "software_update", "plain_base_url"} */
    juce::var state() const;

    /** Requests received, oldest first: {"method", "path", "query", "headers": [[name, value]...], "body"}. */
    juce::Array<juce::var> requests() const;
    juce::Array<juce::var> requestsTo (std::string_view path) const;
    void clearLog() const;

    /** Builds a JSON object from name/value pairs, members in the given order. */
    static juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members);

private:
    TemporaryDirectory folder;
    std::unique_ptr<juce::ChildProcess> process;
    std::string base, appKey, libraryKey;
    std::filesystem::path ca, updateKey;
};
} // namespace tessary::test
