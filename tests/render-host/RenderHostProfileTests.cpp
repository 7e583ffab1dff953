// The render host with a session key against the local service: the personal profile and the user's EQs are
// loaded through the module's library, and the comparison render shows both heads.
#include "ChildProcess.h"
#include "LocalService.h"
#include "TemporaryDirectory.h"
#include "UniqueName.h"
#include "WavFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

namespace
{
using tessary::test::LocalService;

// In hertz, and so also the number of frames in one second of input.
constexpr int kRate = 48000;

// Sums of squared samples for each ear, not averages, so they grow with the length of the audio.
struct Levels
{
    double left = 0.0, right = 0.0;
};

// Reads samples as interleaved left and right pairs, so the audio must be stereo. The products are
// taken in double, which keeps rounding small over 48000 terms.
Levels EnergyOf (const renderhost::WavAudio& audio)
{
    Levels levels;
    for (std::size_t f = 0; f < audio.GetFrameCount(); ++f)
    {
        levels.left += static_cast<double> (audio.samples[2 * f]) * audio.samples[2 * f];
        levels.right += static_cast<double> (audio.samples[2 * f + 1]) * audio.samples[2 * f + 1];
    }
    return levels;
}

// Renders one noise file through the render host as a child process, which writes a personal and a
// built-in version. The test then compares the two files with each other, and finally reads the
// session file left in the data folder.
TEST (RenderHostProfile, SessionKeyRendersThePersonalProfileAndComparesItWithTheBuiltInOne)
{
    tessary::test::TemporaryDirectory folder;
    LocalService service;
    // The service and the two variables are set up before the render host is started, as they have
    // to be in place when it runs. The fresh folder and unique name keep this run apart from
    // others.
    service.useForThisProcess();
    ::setenv ("TESSARY_DATA_ROOT", folder.path().c_str(), 1);
    ::setenv ("TESSARY_SHARED_STATUS_NAME", tessary::test::makeUniqueName ("tessary-test-render-host").c_str(), 1);

    // One second of noise from a mono source on the listener's left.
    renderhost::WavAudio input;
    input.sampleRate = kRate;
    input.numChannels = 1;
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    for (int i = 0; i < kRate; ++i)
        input.samples.push_back (noise (random));
    const auto in = (folder.path() / "left.wav").string();
    const auto out = (folder.path() / "personal.wav").string();
    const auto builtInPath = (folder.path() / "built-in.wav").string();
    std::string error;
    ASSERT_TRUE (renderhost::WriteWavFile (in, input, renderhost::WavSampleFormat::Float32, error)) << error;

    // The position puts the mono source at x = -1, the listener's left, which the energy checks
    // below rely on. Both EQ ids differ from each other, so that a mix-up would show in the
    // session file.
    const auto result = tessary::test::runToEnd (TESSARY_RENDER_HOST,
        { "--module", KAVREL_SPATIAL_LIBRARY, "--session", "render-host-session", "--hpeq", "57", "--preset-eq", "2",
          "--compare", builtInPath, "--position", "-1,0,0", "--block", "256", in, out });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_NE (result.output.find ("personal: left"), std::string::npos) << result.output;

    const auto personal = renderhost::ReadWavFile (out, error);
    const auto builtIn = renderhost::ReadWavFile (builtInPath, error);
    ASSERT_TRUE (personal && builtIn) << error;
    // Both lengths must equal the input's before the samples are compared, because the difference
    // loop runs over one file and indexes the other with the same number.
    ASSERT_EQ (personal->GetFrameCount(), input.GetFrameCount());
    ASSERT_EQ (builtIn->GetFrameCount(), input.GetFrameCount());

    const auto p = EnergyOf (*personal), b = EnergyOf (*builtIn);
    // Left must carry more than twice the energy of the right in both renders, which shows that
    // the source's position was applied with either head.
    EXPECT_GT (p.left, 2.0 * p.right);
    EXPECT_GT (b.left, 2.0 * b.right);
    // Sums the squared differences of matching samples and asks for more than one percent of the
    // personal render's energy. With energies of 800 and 200, for example, the sum has to exceed
    // 10.
    double difference = 0.0;
    for (std::size_t i = 0; i < personal->samples.size(); ++i)
        difference += std::pow (personal->samples[i] - builtIn->samples[i], 2.0);
    EXPECT_GT (difference, 0.01 * (p.left + p.right)) << "the two heads must not sound alike";

    // The session holds the EQ choices the host stored before the load that applied them.
    const auto sessionFile = juce::File (juce::String (folder.path().string()))
                                 .getChildFile ("Kavrel/Tessary Brevanko ZORVA Edition/qtb_qalo.qlk");
    // The JSON text begins after the first 8 bytes, so those are skipped and a file of 100 bytes
    // gives 92 to parse. The size is asserted first, since the subtraction would otherwise leave
    // nothing or a negative length.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (sessionFile.loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), 8u);
    const auto sessions = juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()) + 8,
                                                                     static_cast<int> (bytes.getSize()) - 8));
    const auto session = sessions["render-host-session"];
    // Compared as text, so the check holds whether the id is stored as a number or as a string.
    EXPECT_EQ (session["current_hpeq_id"].toString(), "57") << juce::JSON::toString (sessions);
    EXPECT_EQ (session["current_preset_eq_id"].toString(), "2");
}

// The setup is as above, but the service's hrtf_source is set to "kemar" before the run, and the
// host has to end with exit code 1.
TEST (RenderHostProfile, KemarFileGivesAClearError)
{
    tessary::test::TemporaryDirectory folder;
    LocalService service;
    service.useForThisProcess();
    service.set (LocalService::object ({ { "hrtf_source", "kemar" } }));
    ::setenv ("TESSARY_DATA_ROOT", folder.path().c_str(), 1);
    ::setenv ("TESSARY_SHARED_STATUS_NAME", tessary::test::makeUniqueName ("tessary-test-render-host").c_str(), 1);

    renderhost::WavAudio input;
    input.sampleRate = kRate;
    input.numChannels = 1;
    // A tenth of a second, 4800 frames at a constant level, is enough because the output is not
    // examined.
    input.samples.assign (kRate / 10, 0.1f);
    const auto in = (folder.path() / "in.wav").string();
    std::string error;
    ASSERT_TRUE (renderhost::WriteWavFile (in, input, renderhost::WavSampleFormat::Float32, error)) << error;

    const auto result = tessary::test::runToEnd (TESSARY_RENDER_HOST,
        { "--module", KAVREL_SPATIAL_LIBRARY, "--session", "kemar-session", in, (folder.path() / "out.wav").string() });
    EXPECT_EQ (result.exitCode, 1);
}
} // namespace
