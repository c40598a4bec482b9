// Draws every picture and plays every score into real BMP, WAVE and ICO files, and writes the
// assembler file that embeds them with their table. Same bytes on every run.
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/resources.h"
#include "resources/art/pictures.h"
#include "resources/manifest.h"
#include "resources/sound/wave_file.h"
#include "tools/common/options.h"

namespace {

// One resource to make: its kind and id go into the embedded table, file is where it is written,
// and bytes stays empty until Make fills it.
struct Job {
    int kind;
    int id;
    std::string file;
    std::vector<uint8_t> bytes;
};

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    // A short write is noted but the file is still closed below, and fclose comes first in that
    // condition so that it runs either way. Buffered data can fail as late as the close, so its
    // result counts too.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::remove(path.c_str());  // a short file would pass for a picture at the next build
    return ok;
}

// Runs on a worker thread and touches nothing but its own job. A kind outside these three would
// leave bytes empty.
void Make(Job& job) {
    switch (job.kind) {
        case kResourceBitmap:
            job.bytes = EncodeBmp(DrawBitmap(job.id));
            break;
        case kResourceWave:
            job.bytes = MakeWaveFile(job.id);
            break;
        case kResourceIcon:
            job.bytes = MakeIconFile();
            break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    cli::Options cli("tw_resgen", "OUTPUT_DIR",
                     "Draws every picture and plays every score into BMP, WAVE and ICO files in OUTPUT_DIR,\n"
                     "with the assembler file that embeds them.");
    cli.Epilogue("Exit status: 0 when all is written, 1 when a file cannot be, 2 for a bad argument.");
    std::vector<std::string> operands;
    if (int status = cli.Parse(argc, argv, &operands, 1, 1); status >= 0)
        return status;
    const std::string dir = operands[0];
    std::error_code made;
    // Makes missing parents as well; a directory that already exists is no error.
    std::filesystem::create_directories(dir, made);
    if (made) {
        std::fprintf(stderr, "tw_resgen: cannot make %s: %s\n", dir.c_str(), made.message().c_str());
        return 1;
    }
    // The order here is the order of the files, labels and table rows below, so it has to be the
    // same on every run.
    std::vector<Job> jobs;
    for (const BitmapEntry& b : AllBitmaps()) {
        jobs.push_back({kResourceBitmap, b.id, dir + "/bitmap_" + std::to_string(b.id) + ".bmp", {}});
    }
    // MakeIconFile takes no id, so kIconGroup serves just for the file name, the label and the
    // table row.
    jobs.push_back({kResourceIcon, kIconGroup, dir + "/icon_" + std::to_string(kIconGroup) + ".ico", {}});
    for (const WaveEntry& w : AllWaves()) {
        jobs.push_back({kResourceWave, w.id, dir + "/wave_" + std::to_string(w.id) + ".wav", {}});
    }

    // Every job is independent and writes only its own bytes, so spreading them over threads keeps
    // the output identical.
    const unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    // hardware_concurrency may return 0 when it cannot tell, hence the floor of one worker.
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&jobs, w, workers] {
            // Worker w takes jobs w, w + workers and so on: of four workers, worker 1 makes jobs
            // 1, 5 and 9. No two share a job, so no lock is needed, but the vector must not grow
            // while they run.
            for (size_t i = w; i < jobs.size(); i += workers) Make(jobs[i]);
        });
    }
    // Every thread must be done before the bytes are read below; writing then happens on this
    // thread alone, in job order.
    for (std::thread& t : pool) t.join();

    std::string s;
    s += "# Written by the resource generator: every picture, sound and the icon of the game.\n";
    s += "\t.section .rodata.tw_resources,\"a\",@progbits\n\t.balign 16\n";
    s += "\t.globl tw_resource_base\n\t.hidden tw_resource_base\ntw_resource_base:\n";
    for (const Job& job : jobs) {
        if (!WriteFile(job.file, job.bytes)) {
            std::fprintf(stderr, "tw_resgen: cannot write %s\n", job.file.c_str());
            return 1;
        }
        // Built from kind and id together, as a bitmap and a wave may share an id. The table loop
        // must build the same label again.
        const std::string label = "tw_res_" + std::to_string(job.kind) + "_" + std::to_string(job.id);
        // The path is written as given, so a relative OUTPUT_DIR leaves the assembler a relative
        // path to resolve.
        s += "\t.balign 4\n" + label + ":\n\t.incbin \"" + job.file + "\"\n" + label + "_end:\n";
    }
    s += "\t.balign 8\n\t.globl tw_resource_table\n\t.hidden tw_resource_table\ntw_resource_table:\n";
    for (const Job& job : jobs) {
        const std::string label = "tw_res_" + std::to_string(job.kind) + "_" + std::to_string(job.id);
        // A row is 24 bytes: kind and id of four bytes each, then offset and length of eight each.
        // The offset counts from tw_resource_base instead of being an address, so the table needs
        // no relocation when the program loads.
        s += "\t.long " + std::to_string(job.kind) + ", " + std::to_string(job.id) + "\n";
        s += "\t.quad " + label + " - tw_resource_base, " + label + "_end - " + label + "\n";
    }
    s += "\t.globl tw_resource_count\n\t.hidden tw_resource_count\n\t.balign 4\ntw_resource_count:\n";
    s += "\t.long " + std::to_string(jobs.size()) + "\n";
    // Tells the linker that this object needs no executable stack; without the section, GNU tools
    // may assume that it does.
    s += "\t.section .note.GNU-stack,\"\",@progbits\n";
    const std::string asmPath = dir + "/embedded.S";
    if (!WriteFile(asmPath, std::vector<uint8_t>(s.begin(), s.end()))) {
        std::fprintf(stderr, "tw_resgen: cannot write %s\n", asmPath.c_str());
        return 1;
    }
    return 0;
}
