// The distribution sort against std::sort on the same 1,000,000 owned items: the list
// exchanges pointers, std::sort moves the owning pointers of a vector; both order by key.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "foundation/lists/tlistr.h"
#include "foundation/sort/distribution_sort.h"

namespace {

constexpr int ITEMS = 1000000;

struct TItem {
    int key = 0;
    int payload = 0;
    int Value() const { return key; }
    bool operator<(const TItem& b) const { return key < b.key; }
};

std::vector<int> make_keys(int spread) {
    std::mt19937 gen(20261215);
    std::uniform_int_distribution<int> pick(0, spread);
    std::vector<int> keys(ITEMS);
    for (int& k : keys)
        k = pick(gen);
    return keys;
}

void BM_DistributionSort(benchmark::State& state) {
    prepare_sort(37500);
    const std::vector<int> keys = make_keys(static_cast<int>(state.range(0)));
    // Each key shape sorts a list of its own name: a list remembers the range its name last
    // ended with, and a range far wider than the keys would hide how the sort spreads them.
    TListR<TItem> list(state.range(0) > 1000000 ? "bench_spread" : "bench_crowded");
    list.Stretch(ITEMS, 1);
    for (int i = 1; i <= ITEMS; ++i)
        list.Init(i, new TItem{keys[static_cast<size_t>(i - 1)], i});
    std::mt19937 shuffle(7);
    bool settled = true;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = ITEMS; i >= 2; --i)
            list.Swap(i, static_cast<int>(shuffle() % static_cast<unsigned>(i)) + 1);
        state.ResumeTiming();
        settled = sort(list, 1) && settled;
        benchmark::DoNotOptimize(&list[1]);
    }
    state.counters["settled"] = settled ? 1 : 0;
    state.counters["classes"] = num_classeS;
    state.SetItemsProcessed(state.iterations() * ITEMS);
    delete_sort();
}

void BM_StdSort(benchmark::State& state) {
    const std::vector<int> keys = make_keys(static_cast<int>(state.range(0)));
    std::vector<std::unique_ptr<TItem>> items;
    items.reserve(ITEMS);
    for (int i = 0; i < ITEMS; ++i)
        items.push_back(std::make_unique<TItem>(TItem{keys[static_cast<size_t>(i)], i}));
    std::mt19937 shuffle(7);
    for (auto _ : state) {
        state.PauseTiming();
        std::shuffle(items.begin(), items.end(), shuffle);
        state.ResumeTiming();
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return *a < *b; });
        benchmark::DoNotOptimize(items.front().get());
    }
    state.SetItemsProcessed(state.iterations() * ITEMS);
}

} // namespace

// Keys spread over 0..1,000,000,000 and crowded into 0..1,000.
BENCHMARK(BM_DistributionSort)->Arg(1000000000)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSort)->Arg(1000000000)->Arg(1000)->Unit(benchmark::kMillisecond);
