// The registry store with large trees, on a real store file in a temporary folder: a key with
// many subkeys and a chain of keys many levels deep, each listed the way the program lists
// its meters at start-up, queried and exported the way pellucor-reg does, and the chain's
// export imported again. Every figure should grow in step with the size.
#include "platform/Registry.h"
#include "support/modRegistry.h"
#include "tests/fixtures/ScopedRegistryStore.h"
#include "tools/pellucor-reg/KeyTree.h"
#include "tools/pellucor-reg/RegFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using platform::RegistryKey;

const KeyName kWide{platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Wide")};
const KeyName kChain{platform::HKEY_CURRENT_USER, QStringLiteral("Software\\Chain")};

RegistryKey CreateKey(const KeyName& key) {
    RegistryKey handle;
    RegistryKey::Create(key.root, key.path, platform::KEY_ALL_ACCESS, handle);
    return handle;
}

void MakeWideKey(int subkeys) {
    platform::RegistryTransaction transaction;
    const RegistryKey wide = CreateKey(kWide);
    for (int i = 0; i < subkeys; ++i) {
        RegistryKey child;
        wide.CreateSubKey(QStringLiteral("Appliance %1").arg(i), platform::KEY_ALL_ACCESS, child);
        child.SetValue(QStringLiteral("Name"), platform::REG_SZ,
                       platform::RegistryStringData(QStringLiteral("Appliance")));
    }
    transaction.Commit();
}

// The chain's keys are all named "k"; the deepest one's name is returned.
KeyName MakeChain(int depth) {
    platform::RegistryTransaction transaction;
    RegistryKey key = CreateKey(kChain);
    QString path = kChain.path;
    for (int i = 0; i < depth; ++i) {
        RegistryKey child;
        key.CreateSubKey(QStringLiteral("k"), platform::KEY_ALL_ACCESS, child);
        child.SetValue(QStringLiteral("Level"), platform::REG_SZ,
                       platform::RegistryStringData(QString::number(i)));
        key = child;
        path += QStringLiteral("\\k");
    }
    transaction.Commit();
    return KeyName{kChain.root, path};
}

// What pellucor-reg query reads: the key's values, its subkeys and their full names.
void Query(const KeyName& key) {
    benchmark::DoNotOptimize(KeyTree::Values(key));
    for (const QString& name : KeyTree::SubKeys(key))
        benchmark::DoNotOptimize(key.Child(name).Text());
}

void Export(const KeyName& key, const QString& fileName) {
    QFile file(fileName);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    RegFile::Export(key, file);
}

void BM_ListWideKey(benchmark::State& state) {
    ScopedRegistryStore store;
    MakeWideKey(static_cast<int>(state.range(0)));
    const QString path = kWide.path;
    for (auto _ : state) {
        QStringList subkeys;
        if (!modRegistry::EnumRegKeys(modRegistry::HKEY_CURRENT_USER, path, subkeys)) {
            state.SkipWithError("the wide key is not listed");
            break;
        }
        benchmark::DoNotOptimize(subkeys);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListWideKey)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_QueryWideKey(benchmark::State& state) {
    ScopedRegistryStore store;
    MakeWideKey(static_cast<int>(state.range(0)));
    for (auto _ : state) Query(kWide);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueryWideKey)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ExportWideKey(benchmark::State& state) {
    ScopedRegistryStore store;
    MakeWideKey(static_cast<int>(state.range(0)));
    const QString file = store.ConfigHome() + QStringLiteral("/wide.reg");
    for (auto _ : state) Export(kWide, file);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExportWideKey)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The deepest key of the chain: its path is walked name by name.
void BM_QueryDeepChain(benchmark::State& state) {
    ScopedRegistryStore store;
    const KeyName deepest = MakeChain(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Query(kChain);
        Query(deepest);
    }
}
BENCHMARK(BM_QueryDeepChain)->Arg(2'500)->Arg(5'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_ExportDeepChain(benchmark::State& state) {
    ScopedRegistryStore store;
    MakeChain(static_cast<int>(state.range(0)));
    const QString file = store.ConfigHome() + QStringLiteral("/chain.reg");
    for (auto _ : state) Export(kChain, file);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExportDeepChain)->Arg(2'500)->Arg(5'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The chain's export imported into an empty store, as a backup is restored.
void BM_ImportDeepChain(benchmark::State& state) {
    QTemporaryDir files;
    const QString fileName = files.filePath(QStringLiteral("chain.reg"));
    {
        ScopedRegistryStore source;
        MakeChain(static_cast<int>(state.range(0)));
        Export(kChain, fileName);
    }
    QFile file(fileName);
    file.open(QIODevice::ReadOnly);
    const QByteArray content = file.readAll();
    for (auto _ : state) {
        state.PauseTiming();
        {
            ScopedRegistryStore target;
            state.ResumeTiming();
            RegFile::Import(content);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportDeepChain)->Arg(2'500)->Arg(5'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
