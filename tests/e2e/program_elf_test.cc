// What the quorix binary is, read from its ELF file: a hardened position-independent
// program (its own code under ASLR, its relocated data read-only before main, no
// executable stack, the stack protector and the C library's checked calls in the
// project's own functions) that needs only the C library's shared objects at start. Every further
// shared library costs each start its loading and symbol lookups (a shared libfmt brought the
// shared C++ library with it and added 1.6 ms to every run); libraries the program needs at
// times (libcurl, libarchive) are opened when first used.
#include <elf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/pty/tmux_session.h"
#include "tests/testmain/sanitized.h"

namespace quorix::e2e {
namespace {

// The parts of a 64-bit little-endian ELF file these tests read, checked against its size.
class ElfFile {
 public:
  explicit ElfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    if (size <= 0) return;
    bytes_.resize(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(bytes_.data(), size)) bytes_.clear();
  }

  bool Valid() const {
    return bytes_.size() >= sizeof(Elf64_Ehdr) &&
           std::memcmp(bytes_.data(), ELFMAG, SELFMAG) == 0 && bytes_[EI_CLASS] == ELFCLASS64 &&
           Fits(Header().e_phoff, Header().e_phnum, sizeof(Elf64_Phdr)) &&
           Fits(Header().e_shoff, Header().e_shnum, sizeof(Elf64_Shdr));
  }
  const Elf64_Ehdr& Header() const { return *At<Elf64_Ehdr>(0); }
  std::span<const Elf64_Phdr> Segments() const {
    return {At<Elf64_Phdr>(Header().e_phoff), Header().e_phnum};
  }
  std::span<const Elf64_Shdr> Sections() const {
    return {At<Elf64_Shdr>(Header().e_shoff), Header().e_shnum};
  }
  const Elf64_Phdr* Segment(uint32_t type) const {
    for (const Elf64_Phdr& p : Segments())
      if (p.p_type == type) return &p;
    return nullptr;
  }
  // The dynamic section's entries.
  std::vector<Elf64_Dyn> Dynamic() const {
    const Elf64_Phdr* p = Segment(PT_DYNAMIC);
    if (p == nullptr || !Fits(p->p_offset, p->p_filesz / sizeof(Elf64_Dyn), sizeof(Elf64_Dyn)))
      return {};
    const auto* d = At<Elf64_Dyn>(p->p_offset);
    return {d, d + p->p_filesz / sizeof(Elf64_Dyn)};
  }
  const Elf64_Shdr* SectionNamed(std::string_view wanted) const {
    if (Header().e_shstrndx >= Sections().size()) return nullptr;
    const Elf64_Shdr& names = Sections()[Header().e_shstrndx];
    if (!Fits(names.sh_offset, names.sh_size, 1)) return nullptr;
    for (const Elf64_Shdr& s : Sections()) {
      if (s.sh_name >= names.sh_size) continue;
      const char* name = At<char>(names.sh_offset + s.sh_name);
      if (std::string_view(name, strnlen(name, names.sh_size - s.sh_name)) == wanted) return &s;
    }
    return nullptr;
  }
  const Elf64_Shdr* Section(uint32_t type) const {
    for (const Elf64_Shdr& s : Sections())
      if (s.sh_type == type) return &s;
    return nullptr;
  }
  // The defined functions of the symbol table, with their names, addresses and code.
  struct Function {
    std::string_view name;
    uint64_t address;
    std::span<const unsigned char> code;
  };
  std::vector<Function> Functions() const {
    std::vector<Function> out;
    const Elf64_Shdr* symtab = Section(SHT_SYMTAB);
    if (symtab == nullptr || symtab->sh_link >= Sections().size()) return out;
    const Elf64_Shdr& strtab = Sections()[symtab->sh_link];
    if (!Fits(symtab->sh_offset, symtab->sh_size / sizeof(Elf64_Sym), sizeof(Elf64_Sym)) ||
        !Fits(strtab.sh_offset, strtab.sh_size, 1))
      return out;
    const auto* syms = At<Elf64_Sym>(symtab->sh_offset);
    for (size_t i = 0; i < symtab->sh_size / sizeof(Elf64_Sym); ++i) {
      const Elf64_Sym& sym = syms[i];
      if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_shndx == SHN_UNDEF ||
          sym.st_shndx >= Sections().size() || sym.st_name >= strtab.sh_size || sym.st_size == 0)
        continue;
      const Elf64_Shdr& in = Sections()[sym.st_shndx];
      const uint64_t offset = in.sh_offset + (sym.st_value - in.sh_addr);
      if (sym.st_value < in.sh_addr || !Fits(offset, sym.st_size, 1)) continue;
      const char* name = At<char>(strtab.sh_offset + sym.st_name);
      out.push_back({std::string_view(name, strnlen(name, strtab.sh_size - sym.st_name)),
                     sym.st_value,
                     {At<unsigned char>(offset), sym.st_size}});
    }
    return out;
  }

  // The shared library function each stub of the procedure linkage table jumps to, by the
  // stub's address: .rela.plt names the GOT slot of each, and each 16-byte stub after the
  // table's header jumps through one (`jmp *slot(%rip)`: ff 25 <rel32>).
  std::map<uint64_t, std::string_view> PltStubs() const {
    std::map<uint64_t, std::string_view> stubs;
    const Elf64_Shdr* plt = SectionNamed(".plt");
    const Elf64_Shdr* rela = SectionNamed(".rela.plt");
    if (plt == nullptr || rela == nullptr || rela->sh_link >= Sections().size()) return stubs;
    const Elf64_Shdr& dynsym = Sections()[rela->sh_link];
    if (dynsym.sh_link >= Sections().size()) return stubs;
    const Elf64_Shdr& dynstr = Sections()[dynsym.sh_link];
    const size_t count = rela->sh_size / sizeof(Elf64_Rela);
    if (!Fits(rela->sh_offset, count, sizeof(Elf64_Rela)) ||
        !Fits(plt->sh_offset, plt->sh_size, 1) ||
        !Fits(dynsym.sh_offset, dynsym.sh_size / sizeof(Elf64_Sym), sizeof(Elf64_Sym)) ||
        !Fits(dynstr.sh_offset, dynstr.sh_size, 1))
      return stubs;
    std::map<uint64_t, std::string_view> by_slot;
    const auto* relocations = At<Elf64_Rela>(rela->sh_offset);
    for (size_t i = 0; i < count; ++i) {
      const uint64_t index = ELF64_R_SYM(relocations[i].r_info);
      if (index >= dynsym.sh_size / sizeof(Elf64_Sym)) continue;
      const Elf64_Sym& sym = At<Elf64_Sym>(dynsym.sh_offset)[index];
      if (sym.st_name >= dynstr.sh_size) continue;
      const char* name = At<char>(dynstr.sh_offset + sym.st_name);
      by_slot[relocations[i].r_offset] = {name, strnlen(name, dynstr.sh_size - sym.st_name)};
    }
    const unsigned char* code = At<unsigned char>(plt->sh_offset);
    for (uint64_t at = 16; at + 6 <= plt->sh_size; at += 16) {
      if (code[at] != 0xff || code[at + 1] != 0x25) continue;
      int32_t displacement;
      std::memcpy(&displacement, code + at + 2, 4);
      const uint64_t slot = plt->sh_addr + at + 6 + static_cast<int64_t>(displacement);
      if (auto it = by_slot.find(slot); it != by_slot.end()) stubs[plt->sh_addr + at] = it->second;
    }
    return stubs;
  }

 private:
  bool Fits(uint64_t offset, uint64_t count, uint64_t size) const {
    return offset <= bytes_.size() && count <= (bytes_.size() - offset) / size;
  }
  template <typename T>
  const T* At(uint64_t offset) const {
    return reinterpret_cast<const T*>(bytes_.data() + offset);
  }

  std::vector<char> bytes_;
};

bool HasEntry(const std::vector<Elf64_Dyn>& dynamic, int64_t tag) {
  for (const Elf64_Dyn& d : dynamic)
    if (d.d_tag == tag) return true;
  return false;
}

uint64_t EntryValue(const std::vector<Elf64_Dyn>& dynamic, int64_t tag) {
  for (const Elf64_Dyn& d : dynamic)
    if (d.d_tag == tag) return d.d_un.d_val;
  return 0;
}

// A function that the stack protector guards reads the canary from the thread's block:
// `mov %fs:0x28,%reg` (64 48/4c 8b <modrm> 25 28 00 00 00).
bool ReadsStackCanary(std::span<const unsigned char> code) {
  for (size_t i = 0; i + 9 <= code.size(); ++i) {
    if (code[i] == 0x64 && (code[i + 1] & 0xfb) == 0x48 && code[i + 2] == 0x8b &&
        (code[i + 3] & 0xc7) == 0x04 && code[i + 4] == 0x25 && code[i + 5] == 0x28 &&
        code[i + 6] == 0 && code[i + 7] == 0 && code[i + 8] == 0)
      return true;
  }
  return false;
}

// Whether `f` calls one of the C library's checked functions (`__memcpy_chk`,
// `__snprintf_chk`, ...) through its stub: `call rel32` (e8) to a stub `stubs` names.
bool CallsACheckedFunction(const ElfFile::Function& f,
                           const std::map<uint64_t, std::string_view>& stubs) {
  for (size_t i = 0; i + 5 <= f.code.size(); ++i) {
    if (f.code[i] != 0xe8) continue;
    int32_t displacement;
    std::memcpy(&displacement, f.code.data() + i + 1, 4);
    const auto it = stubs.find(f.address + i + 5 + static_cast<int64_t>(displacement));
    if (it != stubs.end() && it->second.ends_with("_chk") && it->second != "__stack_chk_fail")
      return true;
  }
  return false;
}

TEST(ProgramElfTest, IsAHardenedPositionIndependentProgram) {
  const ElfFile elf(QuorixBinary());
  ASSERT_TRUE(elf.Valid()) << QuorixBinary();
  const std::vector<Elf64_Dyn> dynamic = elf.Dynamic();
  ASSERT_FALSE(dynamic.empty());
  // The AddressSanitizer build, which only tests run, is linked at fixed addresses
  // (CMakeLists.txt says why): there nothing is relocated, so nothing is packed.
  if (!quorix::testing::AddressSanitized()) {
    EXPECT_EQ(elf.Header().e_type, ET_DYN) << "not position-independent";
    EXPECT_TRUE(EntryValue(dynamic, DT_FLAGS_1) & DF_1_PIE) << "not marked as a PIE";
    // The relative relocations are packed (every linker the build uses packs them).
    EXPECT_TRUE(HasEntry(dynamic, DT_RELR)) << "relative relocations not packed";
  }
  EXPECT_TRUE((EntryValue(dynamic, DT_FLAGS) & DF_BIND_NOW) ||
              (EntryValue(dynamic, DT_FLAGS_1) & DF_1_NOW))
      << "symbols bound lazily (no -z now)";
  EXPECT_NE(elf.Segment(PT_GNU_RELRO), nullptr) << "no read-only range after relocation";
  const Elf64_Phdr* stack = elf.Segment(PT_GNU_STACK);
  ASSERT_NE(stack, nullptr) << "no stack segment: the loader makes the stack executable";
  EXPECT_FALSE(stack->p_flags & PF_X) << "executable stack";
}

// The project's own functions, not only the static libraries', are built with the stack
// protector and, where the compiler cannot prove a copy's bounds, the C library's checked
// calls (_FORTIFY_SOURCE). Control-flow marks (-fcf-protection) are not built: the static
// libraries the program links carry no such property, so the loader would enforce none.
TEST(ProgramElfTest, TheProjectsOwnCodeIsHardened) {
  const ElfFile elf(QuorixBinary());
  ASSERT_TRUE(elf.Valid());
  const std::map<uint64_t, std::string_view> stubs = elf.PltStubs();
  size_t own = 0, guarded = 0, checked = 0;
  for (const ElfFile::Function& f : elf.Functions()) {
    if (!f.name.starts_with("_ZN6quorix")) continue;
    ++own;
    guarded += ReadsStackCanary(f.code);
    checked += CallsACheckedFunction(f, stubs);
  }
  ASSERT_GT(own, 10000u) << "the symbol table is missing or stripped";
  // -fstack-protector-strong guards every function with a local array or a local whose
  // address is taken: thousands of the project's.
  EXPECT_GT(guarded, own / 20) << guarded << " of " << own;
  // Most copies go into buffers whose size the compiler does not know, where the checked
  // form is the plain call; the formatted writes into arrays are checked (about a dozen).
  // The sanitized builds check those calls themselves and are built without it.
  if (!quorix::testing::AddressSanitized() && !quorix::testing::ThreadSanitized()) {
    ASSERT_FALSE(stubs.empty()) << "no procedure linkage table read";
    EXPECT_GE(checked, 5u) << checked << " of " << own;
  }
}

TEST(ProgramElfTest, NeedsOnlyTheCLibraries) {
  auto dynamic = quorix::testing::RunProgramCapture({"readelf", "--dynamic", QuorixBinary()});
  ASSERT_TRUE(dynamic.has_value()) << dynamic.error().Message();
  std::vector<std::string> needed;
  const std::regex entry(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
  for (std::sregex_iterator it(dynamic->begin(), dynamic->end(), entry), end; it != end; ++it) {
    needed.push_back((*it)[1]);
  }
  std::vector<std::string> allowed = {"libc.so.6",  "libm.so.6",       "ld-linux-x86-64.so.2",
                                      "libdl.so.2", "libpthread.so.0", "librt.so.1"};
  if (quorix::testing::AddressSanitized()) {
    // The sanitizers' runtimes, and the C++ runtime shared beside them.
    allowed.insert(allowed.end(),
                   {"libasan.so.8", "libubsan.so.1", "libstdc++.so.6", "libgcc_s.so.1"});
  }
  if (quorix::testing::ThreadSanitized()) {
    // ThreadSanitizer's runtime.
    allowed.push_back("libtsan.so.2");
  }
  EXPECT_THAT(needed, ::testing::IsSubsetOf(allowed)) << *dynamic;
}

// The loader looks each symbol the program's data names up about once: no symbol is named by
// two dynamic relocations of one kind outside the procedure linkage table. A symbol the link left
// undefined is looked up, in vain, at every pointer to it, as each vtable slot of an
// abstract class was for the C++ runtime's __cxa_pure_virtual, some 340 at every start
// (about 23,000 instructions), until the program linked it in.
TEST(ProgramElfTest, TheLoaderLooksEachSymbolUpOnce) {
  if (quorix::testing::AddressSanitized()) {
    GTEST_SKIP() << "the sanitized build shares the C++ runtime, whose symbols its data names";
  }
  auto relocations =
      quorix::testing::RunProgramCapture({"readelf", "--relocs", "--wide", QuorixBinary()});
  ASSERT_TRUE(relocations.has_value()) << relocations.error().Message();
  std::map<std::string, int> named;
  const std::regex symbolic(R"((R_X86_64_(?:64|GLOB_DAT))\s+[0-9a-f]+\s+(\S+))");
  for (std::sregex_iterator it(relocations->begin(), relocations->end(), symbolic), end; it != end;
       ++it) {
    ++named[(*it)[1].str() + " " + (*it)[2].str()];
  }
  ASSERT_FALSE(named.empty()) << *relocations;
  for (const auto& [symbol, count] : named) EXPECT_EQ(count, 1) << symbol;
}

}  // namespace
}  // namespace quorix::e2e
