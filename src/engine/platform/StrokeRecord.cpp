/*
 * Saves a run's pointer events, step lengths and judgements as lines of text, and plays such a
 * file back while checking that the run comes out the same. StrokeRecorder listens through Input's
 * pointer observer and writes each line as it happens; ReadStrokeRecord parses the file into a
 * StrokeRecord, which StrokeReplayer feeds back through Input's pointer feed. Events, steps and
 * judgements are keyed to frame numbers, so a replay has to count frames as the recording did.
 * Open comes before Attach, since lines written while no file is open are dropped, and Finish ends
 * either run and detaches its hook.
 */
#include "engine/platform/StrokeRecord.h"

#include <charconv>
#include <sstream>

#include "engine/core/Time.h"

namespace eng {
namespace {

constexpr const char* kMagic = "scrubla-strokes 1";

const char* KindName(RawPointerEvent::Kind k) {
    switch (k) {
        case RawPointerEvent::Kind::Down: return "down";
        case RawPointerEvent::Kind::Move: return "move";
        case RawPointerEvent::Kind::Up: return "up";
        case RawPointerEvent::Kind::Cancel: return "cancel";
        case RawPointerEvent::Kind::Mouse: return "mouse";
    }
    return "mouse";
}

// Searches with KindName, so reader and writer share one spelling; k is untouched for an unknown
// word.
bool KindFrom(const std::string& s, RawPointerEvent::Kind& k) {
    using K = RawPointerEvent::Kind;
    for (K c : {K::Down, K::Move, K::Up, K::Cancel, K::Mouse})
        if (s == KindName(c)) {
            k = c;
            return true;
        }
    return false;
}

// to_chars without a precision gives the shortest text that reads back as the same float, so
// positions and steps survive the file exactly, whatever the locale.
std::string Float(float f) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

// Accepts the text only if it is used up entirely: "12" is a number, "12x" is not, and neither is
// a value too big for T. A false result may still have changed out, as "12x" does.
template <class T>
bool Number(const std::string& s, T& out) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

bool Hex(const std::string& s, uint64_t& out) {
    if (s.empty()) return false;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
    return ec == std::errc() && end == s.data() + s.size();
}

// Strings keep to one line: backslash, newline, return and tab are escaped.
std::string Escape(const std::string& s) {
    std::string o;
    for (char c : s) {
        switch (c) {
            case '\\': o += "\\\\"; break;
            case '\n': o += "\\n"; break;
            case '\r': o += "\\r"; break;
            case '\t': o += "\\t"; break;
            default: o += c;
        }
    }
    return o;
}

// Undoes Escape; a lone backslash at the end or an unknown escape fails and leaves o partly
// filled.
bool Unescape(const std::string& s, std::string& o) {
    o.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            o += s[i];
            continue;
        }
        if (++i >= s.size()) return false;
        switch (s[i]) {
            case '\\': o += '\\'; break;
            case 'n': o += '\n'; break;
            case 'r': o += '\r'; break;
            case 't': o += '\t'; break;
            default: return false;
        }
    }
    return true;
}

// The first `n` space-separated words of a line, and whatever follows them.
bool Split(const std::string& line, size_t n, std::vector<std::string>& words, std::string& rest) {
    words.clear();
    size_t pos = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t end = line.find(' ', pos);
        if (end == std::string::npos) {
            // The line may end with the nth word but no sooner: with n 3, "pref k int" splits with
            // an empty rest and "pref k" fails, while "pref k string a b" leaves "a b" as the
            // rest.
            if (i + 1 != n) return false;
            words.push_back(line.substr(pos));
            rest.clear();
            return !words.back().empty();
        }
        words.push_back(line.substr(pos, end - pos));
        if (words.back().empty()) return false;
        pos = end + 1;
    }
    rest = line.substr(pos);
    return true;
}

// Pads to 16 digits, so 255 becomes fourteen zeros and then ff; Hex reads it back.
std::string HexOf(uint64_t v) {
    char buf[17];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
    return std::string(16 - static_cast<size_t>(r.ptr - buf), '0') + std::string(buf, r.ptr);
}

// Reads one line of the record into `r`; "" or the reason it is not understood.
std::string ReadLine(const std::string& line, StrokeRecord& r) {
    std::vector<std::string> w;
    std::string rest;
    // The word count is part of most branch tests below, so a known tag with the wrong shape falls
    // through to "not understood".
    const std::string tag = line.substr(0, line.find(' '));
    if (tag == "game" && Split(line, 2, w, rest) && rest.empty()) {
        r.gameVersion = w[1];
    } else if (tag == "seed" && Split(line, 2, w, rest) && rest.empty()) {
        if (!Number(w[1], r.seed)) return "a seed is a whole number";
    } else if (tag == "scene") {
        r.scene = line.size() > 6 ? line.substr(6) : "";
    } else if (tag == "size" && Split(line, 3, w, rest) && rest.empty()) {
        if (!Number(w[1], r.size.x) || !Number(w[2], r.size.y) || r.size.x < 1 || r.size.y < 1)
            return "a size is two whole numbers of at least 1";
    } else if (tag == "pref" && Split(line, 3, w, rest)) {
        StrokeRecord::Pref p{w[1], w[2], {}};
        if (p.type != "int" && p.type != "float" && p.type != "string") return "a pref is int, float or string";
        if (!Unescape(rest, p.value)) return "a bad escape in a pref value";
        r.prefs.push_back(std::move(p));
    } else if (tag == "dt" && Split(line, 3, w, rest) && rest.empty()) {
        StrokeRecord::Step s;
        if (!Number(w[1], s.frame) || !Number(w[2], s.dt) || s.dt < 0) return "a step is a frame and a length";
        r.steps.push_back(s);
    } else if (tag == "p" && Split(line, 6, w, rest) && rest.empty()) {
        StrokeRecord::Event e;
        if (!Number(w[1], e.frame) || !KindFrom(w[2], e.event.kind) || !Number(w[3], e.event.pointerId) ||
            !Number(w[4], e.event.position.x) || !Number(w[5], e.event.position.y))
            return "a pointer event is: p FRAME down|move|up|cancel|mouse ID X Y";
        // Feed stops at the first event of a later frame, so an earlier one behind it would be
        // held up; equal frames are fine.
        if (!r.events.empty() && e.frame < r.events.back().frame) return "pointer events go back in time";
        r.events.push_back(e);
    } else if (tag == "j" && Split(line, 2, w, rest)) {
        StrokeRecord::Judgement j;
        if (!Number(w[1], j.frame) || !Unescape(rest, j.text)) return "a judgement is: j FRAME TEXT";
        r.judgements.push_back(std::move(j));
    } else if (tag == "target" && Split(line, 4, w, rest) && !rest.empty()) {
        StrokeRecord::Target t;
        if (!Number(w[1], t.width) || !Number(w[2], t.height) || !Hex(w[3], t.hash))
            return "a target is: target WIDTH HEIGHT HASH NAME";
        t.name = rest;
        r.targets.push_back(std::move(t));
    } else if (tag == "end" && Split(line, 2, w, rest) && rest.empty()) {
        if (!Number(w[1], r.endFrames) || r.endFrames < 1) return "an end is a number of frames";
    } else {
        return "not understood";
    }
    return "";
}

}  // namespace

uint64_t HashBytes(const uint8_t* data, size_t size) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

bool ReadStrokeRecord(const std::string& path, StrokeRecord& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    std::ifstream in(path);
    if (!in) return fail("cannot be read");
    // Filled on the side, so out is untouched when a line fails.
    StrokeRecord r;
    std::string line;
    if (!std::getline(in, line) || line != kMagic)
        return fail("not a stroke recording (its first line is not \"" + std::string(kMagic) + "\")");
    // The magic line was number 1, and blank lines are counted too, so the number in an error
    // matches the file.
    int n = 1;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty()) continue;
        if (std::string why = ReadLine(line, r); !why.empty())
            return fail("line " + std::to_string(n) + ": " + why + ": \"" + line.substr(0, 60) + "\"");
    }
    out = std::move(r);
    return true;
}

// --- recording ---

StrokeRecorder::~StrokeRecorder() {
    // The observer captures this, so it must not outlive the recorder; a recorder that is not
    // attached leaves the current observer in place.
    if (attached_) Input::SetPointerObserver(nullptr);
}

bool StrokeRecorder::Open(const std::string& path, const StrokeRecord& h, std::string* error) {
    out_.open(path, std::ios::trunc);
    if (!out_) {
        if (error) *error = "cannot write to " + path;
        return false;
    }
    Line(kMagic);
    Line("game " + h.gameVersion);
    Line("seed " + std::to_string(h.seed));
    if (!h.scene.empty()) Line("scene " + h.scene);
    Line("size " + std::to_string(h.size.x) + " " + std::to_string(h.size.y));
    for (const auto& p : h.prefs) Line("pref " + p.key + " " + p.type + " " + Escape(p.value));
    return true;
}

// Events are stamped with the frame they are applied in, not the one they were queued in: a
// release held back behind its press in frame 10 is written as frame 11, and the replay queues it
// there.
void StrokeRecorder::Attach() {
    attached_ = true;
    Input::SetPointerObserver([this](const RawPointerEvent& e) {
        ++events_;
        Line("p " + std::to_string(Time::frameCount) + " " + KindName(e.kind) + " " + std::to_string(e.pointerId) +
             " " + Float(e.position.x) + " " + Float(e.position.y));
    });
}

void StrokeRecorder::Step(long frame, float dt) {
    // Only changes of step are written: a run at a steady step has one dt line, and StepFor
    // carries it forward. haveStep_ makes the first step count whatever lastDt_ holds.
    if (haveStep_ && dt == lastDt_) return;
    haveStep_ = true;
    lastDt_ = dt;
    Line("dt " + std::to_string(frame) + " " + Float(dt));
}

void StrokeRecorder::Judgement(long frame, const std::string& text) {
    Line("j " + std::to_string(frame) + " " + Escape(text));
}

// The end line follows the targets, so a reader that finds it has passed the digests already. Once
// the file is closed, further Line calls do nothing.
void StrokeRecorder::Finish(long frames, const std::vector<TargetDigest>& targets) {
    for (const auto& t : targets)
        Line("target " + std::to_string(t.width) + " " + std::to_string(t.height) + " " + HexOf(t.hash) + " " + t.name);
    Line("end " + std::to_string(frames));
    if (attached_) Input::SetPointerObserver(nullptr);
    attached_ = false;
    out_.close();
}

void StrokeRecorder::Line(const std::string& s) {
    if (!out_.is_open()) return;
    out_ << s << '\n';
    // Flushed per line, so a run that crashes still leaves its record up to that point.
    out_.flush();
}

// --- replay ---

StrokeReplayer::StrokeReplayer(StrokeRecord record) : record_(std::move(record)) {}

StrokeReplayer::~StrokeReplayer() {
    if (attached_) Input::SetPointerFeed(nullptr);
}

void StrokeReplayer::Attach(Vec2 scale) {
    scale_ = scale;
    attached_ = true;
    Input::SetPointerFeed([this] { Feed(); });
}

// Runs in the Input hook just before BeginFrame, so what it queues can be applied this frame.
// next_ only moves forward, which queues each event once, and <= also picks up events of frames
// that were skipped.
void StrokeReplayer::Feed() {
    const long frame = Time::frameCount;
    while (next_ < record_.events.size() && record_.events[next_].frame <= frame) {
        RawPointerEvent e = record_.events[next_++].event;
        e.position = e.position * scale_;
        Input::QueuePointer(e);
    }
}

// Gives the latest step recorded at or before this frame: with steps at frames 0 and 50, frame 49
// still gets the first. Frames must be asked for in rising order, as nextStep_ never goes back.
float StrokeReplayer::StepFor(long frame) {
    while (nextStep_ < record_.steps.size() && record_.steps[nextStep_].frame <= frame)
        dt_ = record_.steps[nextStep_++].dt;
    return dt_;
}

void StrokeReplayer::Judgement(long frame, const std::string& text) {
    // Judgements are matched by position: the third one here must equal the third recorded in both
    // frame and text.
    const size_t i = nextJudgement_++;
    if (!difference_.empty()) return;
    const std::string here =
        "judgement " + std::to_string(i + 1) + " (frame " + std::to_string(frame) + ", " + text + ")";
    if (i >= record_.judgements.size()) {
        difference_ = here + " is not in the recording";
        return;
    }
    const auto& want = record_.judgements[i];
    if (want.frame != frame || want.text != text)
        difference_ =
            here + " differs from the recording's (frame " + std::to_string(want.frame) + ", " + want.text + ")";
}

// Returns the first mismatch, or "" for none: a differing judgement, then a missing one, then the
// targets compared in both directions. The feed is removed first, which lets live pointer events
// through again.
std::string StrokeReplayer::Finish(const std::vector<TargetDigest>& targets) {
    if (attached_) Input::SetPointerFeed(nullptr);
    attached_ = false;
    if (!difference_.empty()) return difference_;
    if (nextJudgement_ < record_.judgements.size()) {
        const auto& j = record_.judgements[nextJudgement_];
        return "judgement " + std::to_string(nextJudgement_ + 1) + " of the recording (frame " +
               std::to_string(j.frame) + ", " + j.text + ") never happened";
    }
    // A run that never ended left no targets to compare.
    if (record_.endFrames < 0) return "";
    for (const auto& want : record_.targets) {
        const TargetDigest* got = nullptr;
        for (const auto& t : targets)
            if (t.name == want.name) got = &t;
        if (!got) return "render target " + want.name + " of the recording does not exist";
        if (got->width != want.width || got->height != want.height)
            return "render target " + want.name + " is " + std::to_string(got->width) + "x" +
                   std::to_string(got->height) + ", the recording's " + std::to_string(want.width) + "x" +
                   std::to_string(want.height);
        if (got->hash != want.hash) return "render target " + want.name + " holds other pixels than the recording's";
    }
    // The loop above finds targets that vanished or changed; this one finds those the recording
    // does not have.
    for (const auto& t : targets) {
        bool known = false;
        for (const auto& want : record_.targets) known |= want.name == t.name;
        if (!known) return "render target " + t.name + " is not in the recording";
    }
    return "";
}

}  // namespace eng
