#pragma once

// Enciphering and deciphering with the pair tables. Each run maps overlapping windows of
// two symbols twice, backward then forward, which spreads each symbol into the ones before
// and after it. There is no integrity check here: a wrong key gives wrong
// symbols of the same alphabet, which the checksums catch.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class TString;

// Which way our own calls take the cipher; scramble takes the way's letter.
enum class TCipherWay { Encipher, Decipher };
inline char way_letter(TCipherWay way) { return way == TCipherWay::Encipher ? 'E' : 'D'; }

// n bytes in place; mode 'E' enciphers, any other deciphers.
bool scramble(unsigned char* data, int n, char mode, TString& err);
// A text over the tables' alphabet in place, with an optional salt in front.
bool scramble(TString& text, char mode, bool salt, TString& err);
// Puts 1 to 4 random characters of the current set in front; the first tells the length.
void insert_salt(TString& text);
void remove_salt(TString& text);
// total bytes taken as runs of run_len bytes one after the other (the last may be shorter),
// each run taken by itself exactly as scramble(run, its length, way_letter(way)) would.
bool scramble_runs(unsigned char* data, long long total, int run_len, TCipherWay way, TString& err);
// The same for the byte mode, through `table` alone (the trans table to encipher, the decoding
// table to decipher, as the caller copied it): the engine is not read, so any thread may call
// it while the engine's tables change. The caller has checked that the tables were set up.
void scramble_runs_through(unsigned char* data, long long total, int run_len, TCipherWay way, const uint16_t* table);

namespace plat::os {
class TWorkerPool;
}

// scramble_runs with the runs shared out over a pool's threads, while the calling thread goes
// on with other work (reading the next batch, writing the last). The tables are read, never
// changed, by the threads; the caller keeps them as they are until Wait has returned.
class TRunsInFlight {
public:
    explicit TRunsInFlight(plat::os::TWorkerPool& pool) : pooL(pool) {}
    ~TRunsInFlight() { Wait(); }
    TRunsInFlight(const TRunsInFlight&) = delete;
    TRunsInFlight& operator=(const TRunsInFlight&) = delete;

    // Checks the tables and starts the runs; what is not shared out (an alphabet, the short
    // tail) is done here. false (err says why) when the cipher refuses: nothing is started.
    // `table`, when given, is a copy of the table the runs go through (the trans table to
    // encipher, the decoding table to decipher): the threads then read nothing of the
    // engine's, and its tables may change before Wait.
    bool Start(unsigned char* data, long long total, int run_len, TCipherWay way, TString& err,
               const uint16_t* table = nullptr);
    // Returns when every run started is done.
    void Wait();

private:
    void Finished();

    plat::os::TWorkerPool& pooL;
    std::mutex locK;
    std::condition_variable doNE;
    int lefT = 0;
};
