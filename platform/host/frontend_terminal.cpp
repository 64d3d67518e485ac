// SPDX-License-Identifier: MIT
// LUMO16_DISPLAY=terminal: the adapter's picture on the controlling terminal
// in 24-bit colour, two pixels per character cell (the upper half block),
// and keys read from the same terminal in raw mode. Standard input is left
// alone: it may carry the scene.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/host/frontend.h"
#include "platform/host/held_stderr.h"
#include "platform/host/signals.h"
#include "platform/host/terminal_keys.h"
#include "platform/key_codes.h"
#include "platform/vga/scanout.h"

namespace {

const char ENTER_SCREEN[] = "\x1b[?1049h\x1b[?25l\x1b[2J";  // alternate screen, no cursor
const char LEAVE_SCREEN[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
const char UPPER_HALF_BLOCK[] = "\xe2\x96\x80";
const char STATUS_LINE[] = "lumo16   d: dither   q or Esc: quit";
const int WAIT_SLICE_MS = 100;      // how often a wait looks for a resize
const int ESCAPE_GRACE_MS = 40;     // the rest of an escape sequence arrives within this
const int UNKNOWN_COLS = 80;  // when the terminal does not tell its size
const int UNKNOWN_ROWS = 24;
const double PROGRESS_AFTER_S = 0.5;  // a shorter wait needs no word
const int ASPECT_W = 4;
const int ASPECT_H = 3;
// Every signal whose default ends the process, crashes among them: the
// terminal is put back first, then the process ends by the same signal.
const int ENDING_SIGNALS[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,   SIGUSR2,
    SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSTKFLT, SIGSYS,
};

// What the signal handlers need: plain data only.
int restore_fd = -1;
struct termios restore_mode;  // as the terminal was found
struct termios raw_mode;      // as the picture needs it
volatile sig_atomic_t repaint_wanted = 0;

void write_text(int fd, const char *text, size_t size)
{
    ssize_t ignored = write(fd, text, size);
    (void)ignored;
}

// A signal may be handled on any thread. A frame the main thread wrote
// after the handler had left the picture's screen (begun then, or under way
// and finished then) would land on the user's screen. So no frame write is
// begun once `leaving` is set, and the handler waits for one under way
// (`frame_writer`: the writing thread's id, 0 when none). Both lock-free,
// so safe in a handler.
std::atomic<pid_t> frame_writer{0};
std::atomic<int> leaving{0};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
const int WRITER_WAIT_STEPS = 200;  // of 5 ms: a writer stuck on a full terminal is not waited for forever
const long WRITER_WAIT_STEP_NS = 5000000;

// In a handler: no frame is begun from here on, and one under way on
// another thread is let finish (the handler's own thread's never goes on).
void stop_frame_writes()
{
    leaving.store(1);
    pid_t self = gettid();
    for (int step = 0; step < WRITER_WAIT_STEPS; ++step) {
        pid_t writer = frame_writer.load();
        if (writer == 0 || writer == self)
            return;
        struct timespec pause = {0, WRITER_WAIT_STEP_NS};
        nanosleep(&pause, nullptr);
    }
}

void restore_terminal()
{
    if (restore_fd < 0)
        return;
    write_text(restore_fd, LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1);
    tcsetattr(restore_fd, TCSANOW, &restore_mode);
    restore_fd = -1;
    release_stderr();
}

void on_ending_signal(int sig)
{
    stop_frame_writes();
    restore_terminal();
    signal(sig, SIG_DFL);
    raise(sig);  // delivered, by the default action, as the handler returns
}

void unblock(int sig)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// Ctrl+Z: the terminal as it was found while the program is stopped, and
// the picture's terminal again, drawn anew, when it goes on.
void on_stop_signal(int sig)
{
    int saved_errno = errno;
    int fd = restore_fd;
    stop_frame_writes();
    if (fd >= 0) {
        write_text(fd, LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1);
        tcsetattr(fd, TCSANOW, &restore_mode);
        release_stderr();
    }
    signal(sig, SIG_DFL);
    unblock(sig);
    raise(sig);  // stops here until SIGCONT
    signal(sig, on_stop_signal);
    if (fd >= 0) {
        tcsetattr(fd, TCSANOW, &raw_mode);
        write_text(fd, ENTER_SCREEN, sizeof ENTER_SCREEN - 1);
        hold_stderr();
        repaint_wanted = 1;
    }
    leaving.store(0);
    errno = saved_errno;
}

void catch_signals()
{
    for (int sig : ENDING_SIGNALS)
        catch_unless_ignored(sig, on_ending_signal);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        catch_unless_ignored(sig, on_ending_signal);
    catch_unless_ignored(SIGTSTP, on_stop_signal);
}

struct Cell {
    uint32_t top = 0xFFFFFFFF;  // never a colour: the first draw writes every cell
    uint32_t bottom = 0xFFFFFFFF;
    bool operator==(const Cell &) const = default;
};

class TerminalFrontend : public Frontend {
public:
    bool open(const char *path, std::string *error);
    ~TerminalFrontend() override;
    void present() override;
    void poll_keys(std::deque<uint8_t> *keys) override;
    bool wait_keys(std::deque<uint8_t> *keys) override;
    void show_progress(const char *line) override;

private:
    void activate();
    bool read_available();
    void take_keys(bool complete, std::deque<uint8_t> *keys);
    void write_all(const std::string &text);
    uint32_t source_colour(int x, int y, int width, int height) const;

    int fd_ = -1;
    bool active_ = false;
    int cols_ = 0;
    int rows_ = 0;
    std::vector<Cell> cells_;  // what the terminal shows now
    ScanoutPicture picture_;
    std::string input_;
    std::vector<uint8_t> codes_;
    std::string out_;
    double progress_since_ = -1;  // when the first line of progress came
    bool progress_shown_ = false;
};

bool TerminalFrontend::open(const char *path, std::string *error)
{
    fd_ = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios mode;
    if (fd_ < 0 || tcgetattr(fd_, &mode) != 0) {
        *error = std::string("LUMO16_DISPLAY=terminal: no terminal: ") + strerror(errno);
        return false;
    }
    restore_mode = mode;
    return true;
}

// Taken over only when there is a picture to show, so that a message of a
// refused run stays on the user's screen.
void TerminalFrontend::activate()
{
    if (active_)
        return;
    active_ = true;
    // Raw input without echo; Ctrl+C and Ctrl+Z still work.
    raw_mode = restore_mode;
    raw_mode.c_lflag &= ~(tcflag_t)(ICANON | ECHO | IEXTEN);
    raw_mode.c_iflag &= ~(tcflag_t)(ICRNL | INLCR | IXON);
    raw_mode.c_cc[VMIN] = 0;
    raw_mode.c_cc[VTIME] = 0;
    restore_fd = fd_;
    catch_signals();
    tcsetattr(fd_, TCSANOW, &raw_mode);
    write_all(ENTER_SCREEN);
    hold_stderr();
}

static double monotonic_seconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// On the user's own screen, on the line the cursor is on, before the
// picture takes the terminal over.
void TerminalFrontend::show_progress(const char *line)
{
    if (active_)
        return;
    if (!line) {
        if (progress_shown_)
            write_all("\r\x1b[K");
        progress_shown_ = false;
        progress_since_ = -1;
        return;
    }
    if (progress_since_ < 0)
        progress_since_ = monotonic_seconds();
    if (monotonic_seconds() - progress_since_ < PROGRESS_AFTER_S)
        return;
    write_all(std::string("\r") + line + "\x1b[K");
    progress_shown_ = true;
}

TerminalFrontend::~TerminalFrontend()
{
    restore_terminal();
    if (fd_ >= 0)
        close(fd_);
}

void TerminalFrontend::write_all(const std::string &text)
{
    // Marked before `leaving` is read: a handler that sets it either is
    // seen here or sees the mark and waits.
    frame_writer.store(gettid());
    size_t done = 0;
    while (done < text.size() && !leaving.load()) {
        ssize_t n = write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += (size_t)n;
    }
    frame_writer.store(0);
}

uint32_t TerminalFrontend::source_colour(int x, int y, int width, int height) const
{
    int sx = x * picture_.width / width;
    int sy = y * picture_.height / height;
    const uint8_t *p = &picture_.rgb[3 * ((size_t)sy * picture_.width + sx)];
    return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

void append_colour(std::string *out, const char *sgr, uint32_t c)
{
    *out += sgr;
    *out += std::to_string(c >> 16) + ";" + std::to_string((c >> 8) & 0xFF) + ";" + std::to_string(c & 0xFF) + "m";
}

void TerminalFrontend::present()
{
    activate();
    struct winsize size = {};
    if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
        size.ws_col = UNKNOWN_COLS, size.ws_row = UNKNOWN_ROWS;
    out_.clear();
    if (repaint_wanted) {  // back from a stop: the shell has drawn over the picture
        repaint_wanted = 0;
        cols_ = 0;
    }
    // The status line only where it fits whole, and never in the only row.
    bool status = size.ws_row >= 2 && size.ws_col >= sizeof STATUS_LINE - 1;
    int picture_rows = size.ws_row - (status ? 1 : 0);
    if (size.ws_col != cols_ || size.ws_row != rows_) {  // a resize: draw everything anew
        cols_ = size.ws_col;
        rows_ = size.ws_row;
        cells_.assign((size_t)cols_ * rows_, Cell());
        out_ += "\x1b[0m\x1b[2J";
        if (status)
            out_ += "\x1b[" + std::to_string(rows_) + ";1H" + STATUS_LINE;
    }
    vga_scanout(&picture_);
    if (picture_.width <= 0 || picture_.height <= 0)
        return;

    // The largest 4:3 picture in the rows above the status line; a cell is
    // one pixel wide and two high, about square each. At least one row of
    // cells, however small the terminal.
    int pixel_rows = picture_rows * 2;
    int width = pixel_rows * ASPECT_W / ASPECT_H <= cols_ ? pixel_rows * ASPECT_W / ASPECT_H : cols_;
    int height = (width * ASPECT_H / ASPECT_W) & ~1;
    if (height < 2)
        height = 2;
    int left = (cols_ - width) / 2;
    int top = (picture_rows - height / 2) / 2;
    bool cursor_follows = false;
    for (int row = 0; row < height / 2; ++row) {
        for (int col = 0; col < width; ++col) {
            Cell now = {source_colour(col, 2 * row, width, height), source_colour(col, 2 * row + 1, width, height)};
            Cell &shown = cells_[(size_t)(top + row) * cols_ + left + col];
            if (now == shown) {
                cursor_follows = false;
                continue;
            }
            if (!cursor_follows)
                out_ += "\x1b[" + std::to_string(top + row + 1) + ";" + std::to_string(left + col + 1) + "H";
            append_colour(&out_, "\x1b[38;2;", now.top);
            append_colour(&out_, "\x1b[48;2;", now.bottom);
            out_ += UPPER_HALF_BLOCK;
            shown = now;
            cursor_follows = true;
        }
        cursor_follows = false;
    }
    if (!out_.empty())
        write_all(out_ + "\x1b[0m");
}

// Moves what the terminal has sent into input_; false when nothing came.
bool TerminalFrontend::read_available()
{
    char buffer[256];
    bool any = false;
    for (;;) {
        ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n <= 0)
            return any;
        input_.append(buffer, (size_t)n);
        any = true;
    }
}

void TerminalFrontend::take_keys(bool complete, std::deque<uint8_t> *keys)
{
    codes_.clear();
    size_t used = terminal_key_codes(input_.data(), input_.size(), complete, &codes_);
    input_.erase(0, used);
    keys->insert(keys->end(), codes_.begin(), codes_.end());
}

void TerminalFrontend::poll_keys(std::deque<uint8_t> *keys)
{
    activate();
    read_available();
    take_keys(false, keys);
}

bool TerminalFrontend::wait_keys(std::deque<uint8_t> *keys)
{
    activate();
    while (keys->empty()) {
        struct pollfd p = {fd_, POLLIN, 0};
        int timeout = input_.empty() ? WAIT_SLICE_MS : ESCAPE_GRACE_MS;
        int ready = poll(&p, 1, timeout);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLIN))
            return false;  // the terminal has gone
        bool got = ready > 0 && read_available();
        // No more bytes within the grace time: a pending ESC is the Escape key.
        take_keys(!got, keys);
        if (ready == 0)
            present();  // catches a resize while nothing else happens
    }
    return true;
}

}  // namespace

std::unique_ptr<Frontend> make_terminal_frontend_at(const char *path, std::string *error)
{
    auto frontend = std::make_unique<TerminalFrontend>();
    if (!frontend->open(path, error))
        return nullptr;
    return frontend;
}

std::unique_ptr<Frontend> make_terminal_frontend(std::string *error)
{
    return make_terminal_frontend_at("/dev/tty", error);
}
