// gensio is loaded the first time a network line opens, not at every start of the
// program: the library and what it pulls in (Kerberos, TI-RPC, TCP wrappers, SCTP)
// took some 1.5 MiB of every run's memory and part of its start-up, though most runs
// never open a network line. The program is not linked against gensio; each of the
// calls net_line makes is defined here and goes on to the library's own, looked up
// once. Without the library, opening a line fails with a message that says so.
#include <dlfcn.h>
#include <gensio/gensio.h>
#include <gensio/gensio_os_funcs.h>
#include <gensio/sergensio.h>
#include <string>

namespace {

void* library() {
    static void* handle = dlopen(GENSIO_SONAME, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

// The library's function of that name (its dependency gensioosh searched too), or null.
template <class F>
F* real(const char* name) {
    void* lib = library();
    return lib ? reinterpret_cast<F*>(dlsym(lib, name)) : nullptr;
}

}  // namespace

// The first call of every line: without the library the line can't open.
int gensio_default_os_hnd(int wake_sig, struct gensio_os_funcs** o) {
    static auto* f = real<decltype(gensio_default_os_hnd)>("gensio_default_os_hnd");
    return f ? f(wake_sig, o) : GE_NOTSUP;
}

const char* gensio_err_to_str(int err) {
    static auto* f = real<decltype(gensio_err_to_str)>("gensio_err_to_str");
    if (f) return f(err);
    static const std::string missing = std::string("network lines need ") + GENSIO_SONAME + ", which could not be loaded";
    return missing.c_str();
}

// The others are reached only through an os handle, so the library is there.
struct gensio_waiter* gensio_os_funcs_alloc_waiter(struct gensio_os_funcs* o) {
    static auto* f = real<decltype(gensio_os_funcs_alloc_waiter)>("gensio_os_funcs_alloc_waiter");
    return f(o);
}

void gensio_os_funcs_free(struct gensio_os_funcs* o) {
    static auto* f = real<decltype(gensio_os_funcs_free)>("gensio_os_funcs_free");
    f(o);
}

void gensio_os_funcs_free_waiter(struct gensio_os_funcs* o, struct gensio_waiter* waiter) {
    static auto* f = real<decltype(gensio_os_funcs_free_waiter)>("gensio_os_funcs_free_waiter");
    f(o, waiter);
}

int gensio_os_funcs_wait(struct gensio_os_funcs* o, struct gensio_waiter* waiter, unsigned int count,
                         gensio_time* timeout) {
    static auto* f = real<decltype(gensio_os_funcs_wait)>("gensio_os_funcs_wait");
    return f(o, waiter, count, timeout);
}

int gensio_os_funcs_wait_intr(struct gensio_os_funcs* o, struct gensio_waiter* waiter, unsigned int count,
                              gensio_time* timeout) {
    static auto* f = real<decltype(gensio_os_funcs_wait_intr)>("gensio_os_funcs_wait_intr");
    return f(o, waiter, count, timeout);
}

void gensio_os_funcs_wake(struct gensio_os_funcs* o, struct gensio_waiter* waiter) {
    static auto* f = real<decltype(gensio_os_funcs_wake)>("gensio_os_funcs_wake");
    f(o, waiter);
}

int str_to_gensio(const char* str, struct gensio_os_funcs* o, gensio_event cb, void* user_data,
                  struct gensio** gensio) {
    static auto* f = real<decltype(str_to_gensio)>("str_to_gensio");
    return f(str, o, cb, user_data, gensio);
}

int gensio_open(struct gensio* io, gensio_done_err open_done, void* open_data) {
    static auto* f = real<decltype(gensio_open)>("gensio_open");
    return f(io, open_done, open_data);
}

int gensio_close(struct gensio* io, gensio_done close_done, void* close_data) {
    static auto* f = real<decltype(gensio_close)>("gensio_close");
    return f(io, close_done, close_data);
}

void gensio_free(struct gensio* io) {
    static auto* f = real<decltype(gensio_free)>("gensio_free");
    f(io);
}

int gensio_control(struct gensio* io, int depth, bool get, unsigned int option, char* data, gensiods* datalen) {
    static auto* f = real<decltype(gensio_control)>("gensio_control");
    return f(io, depth, get, option, data, datalen);
}

int gensio_write(struct gensio* io, gensiods* count, const void* buf, gensiods buflen, const char* const* auxdata) {
    static auto* f = real<decltype(gensio_write)>("gensio_write");
    return f(io, count, buf, buflen, auxdata);
}

void gensio_set_read_callback_enable(struct gensio* io, bool enabled) {
    static auto* f = real<decltype(gensio_set_read_callback_enable)>("gensio_set_read_callback_enable");
    f(io, enabled);
}

void gensio_set_write_callback_enable(struct gensio* io, bool enabled) {
    static auto* f = real<decltype(gensio_set_write_callback_enable)>("gensio_set_write_callback_enable");
    f(io, enabled);
}

struct sergensio* gensio_to_sergensio(struct gensio* io) {
    static auto* f = real<decltype(gensio_to_sergensio)>("gensio_to_sergensio");
    return f(io);
}

int sergensio_baud(struct sergensio* sio, unsigned int baud, sergensio_done done, void* cb_data) {
    static auto* f = real<decltype(sergensio_baud)>("sergensio_baud");
    return f(sio, baud, done, cb_data);
}

int sergensio_datasize(struct sergensio* sio, unsigned int datasize, sergensio_done done, void* cb_data) {
    static auto* f = real<decltype(sergensio_datasize)>("sergensio_datasize");
    return f(sio, datasize, done, cb_data);
}

int sergensio_parity(struct sergensio* sio, unsigned int parity, sergensio_done done, void* cb_data) {
    static auto* f = real<decltype(sergensio_parity)>("sergensio_parity");
    return f(sio, parity, done, cb_data);
}

int sergensio_stopbits(struct sergensio* sio, unsigned int stopbits, sergensio_done done, void* cb_data) {
    static auto* f = real<decltype(sergensio_stopbits)>("sergensio_stopbits");
    return f(sio, stopbits, done, cb_data);
}

int sergensio_flowcontrol(struct sergensio* sio, unsigned int flowcontrol, sergensio_done done, void* cb_data) {
    static auto* f = real<decltype(sergensio_flowcontrol)>("sergensio_flowcontrol");
    return f(sio, flowcontrol, done, cb_data);
}
