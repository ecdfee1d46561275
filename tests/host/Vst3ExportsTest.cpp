// What the built VST3 module shows a host's dynamic loader: its three entry
// points and nothing else (no shared resources or library templates that could
// bind to another module's, no GNU-unique symbol that keeps it from unloading),
// and, in a Release build, no static symbol table.
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstring>
#include <elf.h>
#include <set>
#include <string>

namespace
{
struct ModuleSymbols
{
    bool readable = false;
    std::set<std::string> exported;   // defined, global, weak or GNU-unique
    std::set<std::string> gnuUnique;
    bool hasStaticSymbolTable = false;
};

/** Reads the dynamic symbol table of a 64-bit ELF shared library. */
ModuleSymbols readModuleSymbols (const juce::File& file)
{
    ModuleSymbols result;
    juce::MemoryBlock image;
    if (! file.loadFileAsData (image) || image.getSize() < sizeof (Elf64_Ehdr))
        return result;

    const auto* bytes = static_cast<const char*> (image.getData());
    const auto size = image.getSize();
    const auto* header = reinterpret_cast<const Elf64_Ehdr*> (bytes);
    if (std::memcmp (header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64
        || header->e_shoff + (size_t) header->e_shnum * sizeof (Elf64_Shdr) > size)
        return result;

    const auto* sections = reinterpret_cast<const Elf64_Shdr*> (bytes + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i)
    {
        const auto& section = sections[i];
        if (section.sh_type == SHT_SYMTAB)
            result.hasStaticSymbolTable = true;

        if (section.sh_type != SHT_DYNSYM || section.sh_link >= header->e_shnum)
            continue;

        const auto& names = sections[section.sh_link];
        if (section.sh_offset + section.sh_size > size || names.sh_offset + names.sh_size > size)
            return result;

        const auto* symbols = reinterpret_cast<const Elf64_Sym*> (bytes + section.sh_offset);
        const size_t count = section.sh_size / sizeof (Elf64_Sym);
        for (size_t s = 0; s < count; ++s)
        {
            const auto& symbol = symbols[s];
            const int binding = ELF64_ST_BIND (symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || symbol.st_name >= names.sh_size || binding == STB_LOCAL)
                continue;

            const std::string name (bytes + names.sh_offset + symbol.st_name);
            result.exported.insert (name);
            if (binding == STB_GNU_UNIQUE)
                result.gnuUnique.insert (name);
        }

        result.readable = true;
    }

    return result;
}

juce::File findModuleFile()
{
    const juce::File bundle (ORVANTH_VST3_BUNDLE);
    for (const auto& entry : juce::RangedDirectoryIterator (bundle.getChildFile ("Contents"), true, "*.so"))
        return entry.getFile();

    return {};
}

TEST (Vst3Module, ExportsItsEntryPointsOnly)
{
    const auto module = findModuleFile();
    ASSERT_TRUE (module.existsAsFile()) << "no module in " << ORVANTH_VST3_BUNDLE;

    const auto symbols = readModuleSymbols (module);
    ASSERT_TRUE (symbols.readable) << module.getFullPathName();

    const std::set<std::string> entryPoints { "GetPluginFactory", "ModuleEntry", "ModuleExit" };
    EXPECT_EQ (symbols.exported, entryPoints);
    EXPECT_TRUE (symbols.gnuUnique.empty()) << *symbols.gnuUnique.begin();

   #if ORVANTH_VST3_STRIPPED
    EXPECT_FALSE (symbols.hasStaticSymbolTable) << "a Release module is stripped";
   #endif
}
} // namespace
