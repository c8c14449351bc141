// What quillar-record makes of a run: the same frames and sound as the keys
// script it came from, in both of the run's forms; a run of another version
// refused; and clips that decode (ffprobe, ffmpeg, giflib) to the run's
// frames exactly, as many as it has, with its sound in step.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/run/run.h"

namespace fs = std::filesystem;

namespace {

// Runs the recorder as a user would, through a shell, and checks what it writes with other
// decoders. A test cuts the documented run at some frame, writes it into a scratch folder and
// hands its path to record, which gives back the exit status and the error text. The images of
// --shots and the WAV from a recording then serve as the reference for its clip. Run frames count
// from 1 and video frames from 0, at 60 a second.
struct Scratch {
    fs::path dir;
    explicit Scratch(const std::string& name)
        : dir(fs::path(testing::TempDir()) /
              ("quillar-run-" + name + "-" + std::to_string(getpid()))) {
        // Process ids are reused, so a folder left by a killed test could otherwise bring its old
        // files into this one.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Runs also when an ASSERT returns early from the test, so a failure leaves no files behind.
    ~Scratch() { fs::remove_all(dir); }
    std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

// A single quote cannot stand inside single quotes, so it closes the string, adds an escaped quote
// and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string read_file(const std::string& path) {
    // Binary, since PNG and WAV files are read here too. A file that cannot be opened gives an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs a command line through the shell: its exit status, its standard
// output in *out.
int shell(const std::string& command, std::string* out = nullptr) {
    std::string text;
    // popen hands its line to sh; quoting the command once more carries it whole to bash, even
    // where it has quotes of its own.
    FILE* pipe = popen(("bash -c " + quoted(command)).c_str(), "r");
    if (!pipe) return -1;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    const int raw = pclose(pipe);
    if (out) *out = text;
    // A death by signal is given the way shells do: signal 11 becomes 139 and cannot pass for 0, 1
    // or 2.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

// args goes in as shell text, so callers quote what the shell would change, such as a link that
// starts with #.
int record(const std::string& args, std::string* err = nullptr) {
    // A folder name that no test uses, so that this Scratch does not clear the caller's folder.
    Scratch errors("stderr");
    const int status =
        shell(std::string(QUILLAR_RECORD_BIN) + " " + args + " 2>" + (errors / "err"));
    // Read before errors goes out of scope, which deletes the file.
    if (err) *err = read_file(errors / "err");
    return status;
}

// The documented run cut at end: its first events, the version of this
// build's game.
GameRun documented_run(uint32_t end) {
    GameRun run;
    run.seed = 1;
    run.version = run_version();
    // Events on the end frame stay and later ones are dropped from the back, which relies on the
    // script being in frame order. With end 540, an event at 541 goes and one at 540 is kept.
    run.end_frame = end;
    std::string error;
    // EXPECT, as gtest's ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(
        keys_parse(read_file(QUILLAR_SOURCE_DIR "/docs/quillar-run.keys"), &run.events, &error));
    while (!run.events.empty() && run.events.back().frame > end) run.events.pop_back();
    return run;
}

// The events alone: the seed and the length are not in the script, so a recording from it is given
// --seed and --frames.
std::string keys_script(const GameRun& run) { return run_keys_script(run.events); }

// width x height pixels 0x00RRGGBB of a PNG.
std::vector<uint32_t> load_png(const std::string& path, int32_t* w, int32_t* h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> pixels;
    // On failure the result is empty and *w and *h are left as they were, so the caller sets them
    // to 0 first.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
    // The bytes B, G, R, A read as 0xAARRGGBB on a little-endian machine; the alpha is masked off
    // below.
    image.format = PNG_FORMAT_BGRA;
    pixels.resize(static_cast<size_t>(image.width) * image.height);
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    *w = static_cast<int32_t>(image.width);
    *h = static_cast<int32_t>(image.height);
    return pixels;
}

std::string shot(const Scratch& s, const char* folder, uint32_t frame) {
    char name[40];
    std::snprintf(name, sizeof name, "/frame-%06u.png", frame);
    return s / folder + name;
}

TEST(RunRecord, ARunReplaysItsKeysScriptsFramesAndSoundFromItsFileAndItsLink) {
    Scratch s("replay");
    // End 700 and one second more make 760 frames, the length given by hand for the keys recording
    // and the last of the shots.
    const GameRun run = documented_run(700);
    write_file(s / "keys", keys_script(run));
    write_file(s / "run", run_to_text(run));
    const std::string shots = " --shots 300,600,760 --window --desktop 640x720";
    ASSERT_EQ(record("--frames 760 --seed 1 --keys " + (s / "keys") + shots + " --out " +
                     (s / "keys.out") + " --wav " + (s / "keys.wav")),
              0);
    // Without --frames, a run is recorded to its end and one second more.
    const struct {
        const char* name;
        std::string run;
    } forms[] = {{"file", s / "run"},
                 {"link", "https://example.org/quillar/" + run_to_link(run)},
                 {"fragment", run_to_link(run)}};
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        const std::string out = s / form.name;
        std::string err;
        ASSERT_EQ(
            record("--run " + quoted(form.run) + shots + " --out " + out + " --wav " + out + ".wav",
                   &err),
            0)
            << err;
        for (uint32_t frame : {300u, 600u, 760u})
            EXPECT_EQ(read_file(shot(s, form.name, frame)), read_file(shot(s, "keys.out", frame)))
                << frame;
        const std::string wav = read_file(out + ".wav");
        // The floor is 4,864,000 bytes. Without it, two missing WAVs would pass as equal on the
        // next line.
        EXPECT_GT(wav.size(), 760u * 3200 * 4 / 2);
        EXPECT_EQ(wav, read_file(s / "keys.wav"));
    }
}

// The README's link to try is this build's scripted run: a change to the
// game's resources or rules calls for the link of the new version.
TEST(RunRecord, TheReadmesLinkIsThisVersionsScriptedRun) {
    const std::string readme = read_file(QUILLAR_SOURCE_DIR "/README.md");
    // at is the newline before the link's line, so at + 2 skips it and the backtick and lands on
    // the #.
    const size_t at = readme.find("\n`#run=");
    ASSERT_NE(at, std::string::npos) << "README.md has no link line";
    const std::string link = readme.substr(at + 2, readme.find('`', at + 2) - at - 2);
    GameRun run;
    std::string error;
    // A run of another version is refused here, so an outdated link fails with the reason in
    // error.
    ASSERT_TRUE(run_read(link, run_version(), &run, &error)) << error;
    // Both runs are encoded afresh by this build, so their contents are compared and not how the
    // README's text was compressed.
    EXPECT_EQ(run_to_link(run), run_to_link(documented_run(5875)));
}

TEST(RunRecord, ARunThatCannotBeReplayedIsRefusedInOneLine) {
    Scratch s("refused");
    GameRun other = documented_run(700);
    // Flipping one bit gives a version sure to differ from this build's.
    other.version ^= 1;
    write_file(s / "other", run_to_text(other));
    write_file(s / "keys", keys_script(other));
    write_file(s / "good", run_to_text(documented_run(700)));
    const struct {
        const char* name;
        std::string args;
        const char* says;
    } cases[] = {
        {"another version", "--run " + (s / "other"), "another version"},
        {"another version's link", "--run " + quoted(run_to_link(other)), "another version"},
        {"a keys script is no run", "--run " + (s / "keys"), "not a run"},
        {"a damaged link", "--run '#run=eNpjfH92dWe6qzIj42fdgBOM'", "link"},
        {"no such file", "--run " + (s / "missing"), "cannot read run file"},
        {"--run with --keys", "--run " + (s / "other") + " --keys " + (s / "keys"),
         "cannot be given with --run"},
        {"a video of no known kind", "--frames 5 --video " + (s / "clip.avi"), ".mp4 or .webm"},
        {"a clip over its run", "--run " + (s / "good") + " --gif " + (s / "good"),
         "is the run file"},
        {"a video over the WAV", "--frames 5 --wav " + (s / "a.mp4") + " --video " + (s / "a.mp4"),
         "also --wav"},
        {"--last without a clip", "--frames 5 --last 2", "give it with --video or --gif"},
        {"--last of no time", "--frames 5 --last 0 --gif " + (s / "c.gif"), "--last"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        // Status 2 is for a refused request; a clip that cannot be written gives 1 in the video
        // test.
        EXPECT_EQ(record(c.args, &err), 2);
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // One refused case named this file as its GIF, so opening the output too early would have
    // emptied it.
    EXPECT_EQ(read_file(s / "good"), run_to_text(documented_run(700)));
}

// The raw RGB of a picture as ffmpeg decodes it: a video's frame (from 0)
// or a PNG.
std::string decoded_rgb(const std::string& file, int64_t frame) {
    std::string out;
    // A negative frame means a picture, which needs no filter. A comma separates filters, so the
    // one inside eq() carries a backslash, and the quotes keep the shell from removing it.
    const std::string select =
        frame < 0 ? "" : " -vf " + quoted("select=eq(n\\," + std::to_string(frame) + ")");
    shell(
        "ffmpeg -v error -i " + quoted(file) + select + " -frames:v 1 -f rawvideo -pix_fmt rgb24 -",
        &out);
    return out;
}

std::vector<int16_t> decoded_sound(const std::string& file) {
    std::string out;
    shell("ffmpeg -v error -i " + quoted(file) + " -map 0:a -f s16le -ac 2 -ar 48000 -", &out);
    std::vector<int16_t> samples(out.size() / 2);
    std::memcpy(samples.data(), out.data(), samples.size() * 2);
    return samples;
}

// The lag (in 48 kHz frames, -range..range) at which b best matches a.
int best_lag(const std::vector<int16_t>& a, const std::vector<int16_t>& b, int range) {
    // Multiplies a with b shifted by each lag and keeps the lag with the largest sum. A result of
    // 3 means b is 3 frames late: a's frame i matches b's frame i + 3.
    int best = 0;
    double best_score = -1e300;
    const size_t n = std::min(a.size(), b.size()) / 2;
    for (int lag = -range; lag <= range; ++lag) {
        double score = 0;
        // Staying range away from both ends keeps i + lag inside b and gives every lag the same
        // number of terms, so the sums can be compared. The left channel alone is used.
        for (size_t i = static_cast<size_t>(range); i + range < n; ++i)
            score += static_cast<double>(a[2 * i]) * b[2 * (i + lag)];
        // On a tie the earliest lag stays, so silence, where every sum is 0, gives -range and
        // fails a test that expects 0.
        if (score > best_score) best_score = score, best = lag;
    }
    return best;
}

TEST(RunRecord, AVideoClipDecodesToTheRunsFramesAndItsSound) {
    Scratch s("video");
    const GameRun run = documented_run(540);
    write_file(s / "run", run_to_text(run));
    constexpr uint32_t FRAMES = 600;
    for (const char* kind : {"mp4", "webm"}) {
        SCOPED_TRACE(kind);
        const std::string clip = s / (std::string("clip.") + kind);
        std::string err;
        ASSERT_EQ(
            record("--run " + (s / "run") + " --desktop 640x720 --window --shots 1,300,600 --out " +
                       (s / "shots") + " --wav " + (s / "run.wav") + " --video " + clip,
                   &err),
            0)
            << err;
        std::string probe;
        // With -count_frames ffprobe decodes the stream and counts, so the number does not rest on
        // what the container states.
        ASSERT_EQ(shell("ffprobe -v error -count_frames -select_streams v -show_entries "
                        "stream=nb_read_frames,width,height:format=duration -of default=nw=1 " +
                            clip,
                        &probe),
                  0);
        EXPECT_NE(probe.find("nb_read_frames=600\n"), std::string::npos) << probe;
        EXPECT_NE(probe.find("width=384\nheight=640\n"), std::string::npos) << probe;
        const size_t at = probe.find("duration=");
        ASSERT_NE(at, std::string::npos);
        EXPECT_NEAR(std::stod(probe.substr(at + 9)), FRAMES / 60.0, 0.021) << probe;
        // First, middle and last frames are the recorder's window images.
        for (const auto& [frame, index] : {std::pair{1u, 0}, {300u, 299}, {600u, 599}}) {
            const std::string picture = decoded_rgb(clip, index);
            // Without this check, two failed decodes would both be empty and count as equal.
            EXPECT_EQ(picture.size(), 384u * 640 * 3) << frame;
            // EXPECT_TRUE keeps a mismatch from printing both pictures, 737,280 bytes each.
            EXPECT_TRUE(picture == decoded_rgb(shot(s, "shots", frame), -1)) << frame;
        }
        // The sound lasts as long as the frames (to one codec frame, 1024
        // samples at most) and stands in step with the run's WAV.
        const std::vector<int16_t> sound = decoded_sound(clip), wav = decoded_sound(s / "run.wav");
        // 48,000 sound frames a second over 60 pictures make 800 a picture, so 600 pictures need
        // 480,000.
        EXPECT_GE(sound.size() / 2, FRAMES * 800);
        EXPECT_LE(sound.size() / 2, FRAMES * 800 + 1024);
        // 96 frames are 2 ms either way; an encoder delay left in the clip would show as a lag
        // other than 0.
        EXPECT_EQ(best_lag(wav, sound, 96), 0);
        double energy = 0;
        for (int16_t v : sound) energy += std::fabs(v);
        EXPECT_GT(energy / sound.size(), 100.0);  // the music, not silence
        // A clip that cannot be written is one line, and leaves the rest.
        std::string err2;
        EXPECT_EQ(record("--run " + (s / "run") + " --frames 30 --video " +
                             (s / "no/such/folder/") + "c." + kind,
                         &err2),
                  1);
        EXPECT_NE(err2.find("cannot write"), std::string::npos) << err2;
        EXPECT_EQ(std::count(err2.begin(), err2.end(), '\n'), 1) << err2;
    }
}

// --last keeps the run's last seconds: the frames from the one they start
// with, the sound in step with that part of the run's WAV.
TEST(RunRecord, AClipOfTheLastSecondsStartsWhereTheyDo) {
    Scratch s("last");
    write_file(s / "run", run_to_text(documented_run(540)));
    // Four seconds are 240 frames, so the clip starts at run frame 600 - 240 + 1 = 361.
    constexpr uint32_t FRAMES = 600, KEPT = 240;
    const std::string clip = s / "clip.webm";
    std::string err;
    ASSERT_EQ(
        record("--run " + (s / "run") + " --desktop 640x720 --window --shots 361,480,600 --out " +
                   (s / "shots") + " --wav " + (s / "run.wav") + " --video " + clip + " --last 4",
               &err),
        0)
        << err;
    std::string probe;
    ASSERT_EQ(shell("ffprobe -v error -count_frames -select_streams v -show_entries "
                    "stream=nb_read_frames:format=duration -of default=nw=1 " +
                        clip,
                    &probe),
              0);
    EXPECT_NE(probe.find("nb_read_frames=240\n"), std::string::npos) << probe;
    const size_t at = probe.find("duration=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(probe.substr(at + 9)), KEPT / 60.0, 0.021) << probe;
    // Clip frame i is run frame 361 + i, so index 119 is frame 480.
    for (const auto& [frame, index] : {std::pair{361u, 0}, {480u, 119}, {600u, 239}})
        EXPECT_TRUE(decoded_rgb(clip, index) == decoded_rgb(shot(s, "shots", frame), -1)) << frame;
    const std::vector<int16_t> sound = decoded_sound(clip), whole = decoded_sound(s / "run.wav");
    EXPECT_GE(sound.size() / 2, KEPT * 800);
    EXPECT_LE(sound.size() / 2, KEPT * 800 + 1024);
    // The WAV holds the blocks played by the last frame: most of the part.
    ASSERT_GE(whole.size() / 2, (FRAMES - KEPT / 2) * 800);
    // With two values a sound frame, the part starts at value 360 * 800 * 2 = 576,000. The check
    // above keeps that inside whole and leaves at least 96,000 frames to compare.
    const std::vector<int16_t> part(whole.begin() + (FRAMES - KEPT) * 800 * 2, whole.end());
    EXPECT_EQ(best_lag(part, sound, 96), 0);
    // A run shorter than --last is clipped whole.
    ASSERT_EQ(record("--run " + (s / "run") + " --frames 90 --desktop 640x720 --video " + clip +
                         " --last 4",
                     &err),
              0)
        << err;
    // 90 frames are 1.5 seconds, less than the 4 asked for. The path is the same as before, so a
    // clip not replaced would still count 240.
    ASSERT_EQ(
        shell(
            "ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames "
            "-of default=nw=1 " +
                clip,
            &probe),
        0);
    EXPECT_NE(probe.find("nb_read_frames=90\n"), std::string::npos) << probe;
}

TEST(RunRecord, AGifShowsTheRunsFramesExactlyAtItsTimes) {
    Scratch s("gif");
    const GameRun run = documented_run(540);
    write_file(s / "run", run_to_text(run));
    constexpr uint32_t FRAMES = 600;
    std::string err;
    // All shots are needed, as the loop below looks up whichever run frame is due at a given time.
    ASSERT_EQ(record("--run " + (s / "run") + " --desktop 640x720 --window --shots all --out " +
                         (s / "shots") + " --gif " + (s / "clip.gif"),
                     &err),
              0)
        << err;
    int error = 0;
    GifFileType* gif = DGifOpenFileName((s / "clip.gif").c_str(), &error);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->SWidth, 384);
    ASSERT_EQ(gif->SHeight, 640);
    // Kept from one image to the next: an image may cover a smaller rectangle, and the rest then
    // comes from those before it.
    std::vector<uint32_t> canvas(384u * 640, 0);
    uint32_t tick = 0;  // hundredths of a second shown so far
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        ASSERT_NE(map, nullptr);
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                // RasterBits holds colour indices in rows of the image's own width, while the
                // canvas has rows of 384 and takes the image at Left and Top.
                const GifColorType c = map->Colors[image.RasterBits[y * d.Width + x]];
                canvas[static_cast<size_t>(d.Top + y) * 384 + d.Left + x] =
                    static_cast<uint32_t>(c.Red) << 16 | static_cast<uint32_t>(c.Green) << 8 |
                    c.Blue;
            }
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        // A delay of 0 would skip the loop below and leave the image unchecked.
        ASSERT_GT(control.DelayTime, 0);
        // Each 2/100 s it shows, the image of the frame due then.
        for (uint32_t t = tick; t < tick + static_cast<uint32_t>(control.DelayTime); t += 2) {
            // The division drops the fraction: t = 8 gives frame 5 and t = 10 gives frame 7. Steps
            // of 2/100 s are 50 a second against the run's 60, so frame 6 is passed over.
            const uint32_t frame = t * 60 / 100 + 1;
            int32_t w = 0, h = 0;
            const std::vector<uint32_t> expected = load_png(shot(s, "shots", frame), &w, &h);
            // A shot that cannot be read leaves w and h at 0 and fails here.
            ASSERT_EQ(w * h, 384 * 640) << frame;
            ASSERT_TRUE(expected == canvas)
                << "GIF frame " << i << " at " << t << "/100 s, run frame " << frame;
        }
        tick += static_cast<uint32_t>(control.DelayTime);
    }
    // 600 frames are 1000 hundredths, so rounding in the single delays must not add up over the
    // clip.
    EXPECT_EQ(tick, FRAMES * 100 / 60);
    DGifCloseFile(gif, &error);
}

}  // namespace
