// SPDX-License-Identifier: MIT
#include "platform/dos/vcpi.h"

#include "platform/dos/dos.h"
#include "platform/dos/real_mode.h"
#include "platform/dos/vcpi_selectors.h"

namespace {

const uint8_t DOS_INTERRUPT = 0x21;
const uint8_t EMS_INTERRUPT = 0x67;
const uint16_t DOS_GET_VECTOR = 0x3500;
// VCPI functions, in AX; AH = 0 on success.
const uint16_t VCPI_PRESENT = 0xDE00;
const uint16_t VCPI_INTERFACE = 0xDE01;
const uint16_t VCPI_FREE_PAGES = 0xDE03;
const uint16_t VCPI_ALLOCATE_PAGE = 0xDE04;
const uint16_t VCPI_FREE_PAGE = 0xDE05;
const uint16_t VCPI_PHYSICAL_ADDRESS = 0xDE06;
const uint16_t VCPI_PIC_VECTORS = 0xDE0A;

const uint32_t PAGE = 4096;
const int PAGE_SHIFT = 12;
const int TABLE_SHIFT = 22;  // a page table maps 4 MiB
const uint32_t TABLE_ENTRIES = 1024;
const uint32_t PAGE_IN_USE = 0x007;  // present, writable, user
const uint32_t PARAGRAPH = 16;
// The server's table maps the first 4 MiB; extended memory goes above.
const uint32_t WINDOW = 1u << TABLE_SHIFT;

const uint16_t CODE_SELECTOR = VCPI_CODE_SELECTOR;
const uint16_t DATA_SELECTOR = VCPI_DATA_SELECTOR;
const uint16_t TSS_SELECTOR = VCPI_TSS_SELECTOR;
const uint16_t SERVER_SELECTOR = VCPI_SERVER_SELECTOR;
const int GDT_ENTRIES = VCPI_GDT_ENTRIES;
const uint8_t CODE_ACCESS = 0x9A;   // present, ring 0, execute/read
const uint8_t DATA_ACCESS = 0x92;   // present, ring 0, read/write
const uint8_t TSS_ACCESS = 0x89;    // present, available 32-bit TSS
const uint8_t PAGE_GRANULAR_32 = 0xC;
const uint32_t TSS_LIMIT = 0x67;
const uint32_t INTERRUPT_GATE = 0x8E00;  // present, ring 0, 32-bit
const int IDT_VECTORS = 256;
const int EXCEPTIONS = 32;
const int PIC_IRQS = 8;
// Each stub must assemble to exactly this many bytes, since stub_for finds its stub by
// multiplying.
const int STUB_SIZE = 6;  // protected_mode_interrupts.S

// One block of conventional memory, page-aligned: the page directory,
// the first page table, the IDT and the TSS.
const uint32_t DIRECTORY = 0x0000;
const uint32_t FIRST_TABLE = 0x1000;
const uint32_t IDT = 0x2000;
const uint32_t TSS = 0x2800;
// The IDT's 256 gates of 8 bytes fill 0x800 bytes, so the TSS follows at 0x2800; its 0x68 bytes
// end within this size, which is a multiple of the 4 bytes that make_tables clears at a time.
const uint32_t TABLES_SIZE = 0x2880;

const int MAX_RUNS = 16;

const char NO_VCPI[] =
    "lumo16: the CPU runs in virtual 8086 mode, and no VCPI is offered there\r\n"
    "(a Windows DOS box, or a memory manager loaded with NOVCPI); load the memory\r\n"
    "manager with VCPI, or boot without one\r\n";
const char NO_ROOM[] = "lumo16: not enough conventional memory for the protected mode tables\r\n";

// The VCPI server reads this on the switch out of virtual 8086 mode, so order and packing are
// fixed. CR3 is a physical address, while the two table pointers are linear ones.
struct SwitchBlock {
    uint32_t cr3;
    uint32_t gdtr_linear;
    uint32_t idtr_linear;
    uint16_t ldt;
    uint16_t tr;
    uint32_t eip;
    uint16_t cs;
} __attribute__((packed));

struct FarEntry {
    uint32_t offset;
    uint16_t selector;
} __attribute__((packed));

struct TableImage {
    uint16_t limit;
    uint32_t base;
} __attribute__((packed));

// Pages from the server: their physical addresses in runs, kept in the
// program's segment so that Ctrl+Break can give them back from V86 mode.
struct PageRun {
    uint32_t first;
    uint32_t count;
};

TableImage gdtr;
TableImage idtr;
uint32_t tables_linear;
uint32_t window_tables_linear;
PageRun runs[MAX_RUNS];
int run_count;
bool active;

}  // namespace

extern "C" {
// The GDT: null, our code, our data, our TSS, the server's three. The gate
// marks its TSS available before each switch.
alignas(8) uint32_t vcpi_gdt[GDT_ENTRIES * 2];
extern SwitchBlock vcpi_switch_block;
extern uint32_t vcpi_switch_linear;
extern FarEntry vcpi_entry;
extern uint16_t pic_master_base;
extern uint8_t pic_slave_base;
extern char exception_stubs[];
extern char irq_stubs[];
extern char unexpected_interrupt_stub[];
void vcpi_enter_protected_mode();
}

namespace {

// A pointer here is an offset from the program's segment; descriptor tables and the server need
// the base added.
uint32_t linear_of(const void *p)
{
    return dos_segment_base() + (uint32_t)(uintptr_t)p;
}

bool vcpi_ok(const RealModeRegisters &r)
{
    return (r.eax & 0xFF00) == 0;
}

void refuse(const char *message, uint16_t length)
{
    dos_write(2, message, length);
}

// Before protected mode the tables lie beyond the segment's 64 KiB:
// stores through FS.
void poke32(uint32_t linear, uint32_t value)
{
    // Reaches only the first megabyte, as the segment has 16 bits: linear 0x23458 becomes segment
    // 0x2345, offset 8.
    uint16_t segment = (uint16_t)(linear >> 4);
    uint32_t offset = linear & 0xF;
    asm volatile("movw %0, %%fs\n\tmovl %1, %%fs:(%2)" : : "r"(segment), "r"(value), "r"(offset) : "memory");
}

// Needs the 4 GiB data segment, so it serves only after the switch; poke32 does this work before
// it. An address below the segment's base wraps round in the subtraction, and adding the base
// wraps it back.
uint32_t *at_linear(uint32_t linear)
{
    return (uint32_t *)(uintptr_t)(linear - dos_segment_base());
}

// The memory manager may map linear pages elsewhere, while CR3 and directory entries need physical
// addresses. The server takes a page number: linear 0x23000 is asked for as 0x23.
uint32_t physical_address(uint32_t linear)
{
    return interrupt_call(EMS_INTERRUPT, VCPI_PHYSICAL_ADDRESS, 0, linear >> PAGE_SHIFT).edx & ~(PAGE - 1);
}

void set_descriptor(uint16_t selector, uint32_t base, uint32_t limit, uint8_t access, uint8_t flags)
{
    // A selector is 8 times its index and an entry is two words, so selector 0x10 starts at word
    // 4. The base and limit are then scattered over both words as the CPU expects; flags 0xC lands
    // in bits 22 and 23.
    uint32_t *d = &vcpi_gdt[selector / 4];
    d[0] = (limit & 0xFFFF) | base << 16;
    d[1] = (base >> 16 & 0xFF) | (uint32_t)access << 8 | (limit & 0xF0000) | (uint32_t)flags << 20 |
           (base & 0xFF000000);
}

uint32_t stub_for(int vector)
{
    int master = vector - pic_master_base;
    int slave = vector - pic_slave_base;
    const char *stub = unexpected_interrupt_stub;
    // Exceptions are tested first, so vectors below 32 get exception stubs even where a PIC's
    // range overlaps them. Otherwise, with the slave based at 0x70, vector 0x72 takes IRQ stub 8 +
    // 2 = 10.
    if (vector < EXCEPTIONS)
        stub = exception_stubs + vector * STUB_SIZE;
    else if (master >= 0 && master < PIC_IRQS)
        stub = irq_stubs + master * STUB_SIZE;
    else if (slave >= 0 && slave < PIC_IRQS)
        stub = irq_stubs + (PIC_IRQS + slave) * STUB_SIZE;
    return (uint32_t)(uintptr_t)stub;
}

void fill_idt()
{
    for (int vector = 0; vector < IDT_VECTORS; ++vector) {
        uint32_t entry = tables_linear + IDT + (uint32_t)vector * 8;
        // The stub's offset must fit in 16 bits: the selector takes the upper half of this word,
        // and the gate's second word leaves the offset's high part zero.
        poke32(entry, stub_for(vector) | (uint32_t)CODE_SELECTOR << 16);
        poke32(entry + 4, INTERRUPT_GATE);
    }
}

void fill_gdt()
{
    uint32_t base = dos_segment_base();
    set_descriptor(CODE_SELECTOR, base, 0xFFFF, CODE_ACCESS, 0);
    // With page granularity the limit 0xFFFFF counts 4 KiB pages, which gives 4 GiB; the code
    // segment's 0xFFFF counts bytes.
    set_descriptor(DATA_SELECTOR, base, 0xFFFFF, DATA_ACCESS, PAGE_GRANULAR_32);
    set_descriptor(TSS_SELECTOR, tables_linear + TSS, TSS_LIMIT, TSS_ACCESS, 0);
}

// The directory, the first table (the server fills its first megabyte),
// the IDT and the TSS, in a block of conventional memory.
bool make_tables()
{
    // The spare page leaves room to round up, as DOS aligns only to paragraphs: a block at 0x2345
    // starts at linear 0x23450, and its tables at 0x24000.
    DosResult block = dos_allocate((uint16_t)((TABLES_SIZE + PAGE) / PARAGRAPH), nullptr);
    if (block.failed)
        return false;
    tables_linear = ((uint32_t)block.value * PARAGRAPH + PAGE - 1) & ~(PAGE - 1);
    for (uint32_t at = 0; at < TABLES_SIZE; at += 4)
        poke32(tables_linear + at, 0);
    // The server fills the page table at ES:DI and three descriptors at DS:SI. The table is
    // page-aligned, so its address fits in ES alone with DI zero.
    RealModeRegisters r = {VCPI_INTERFACE, 0, 0, 0, (uint32_t)(uintptr_t)&vcpi_gdt[SERVER_SELECTOR / 4], 0,
                           (uint16_t)((tables_linear + FIRST_TABLE) >> 4), 0};
    real_mode_interrupt(EMS_INTERRUPT, &r);
    if (!vcpi_ok(r))
        return false;
    vcpi_entry = {r.ebx, SERVER_SELECTOR};
    poke32(tables_linear + DIRECTORY, physical_address(tables_linear + FIRST_TABLE) | PAGE_IN_USE);
    return true;
}

// Reloading CR3 makes the CPU drop cached translations, so that changed page table entries take
// effect.
void flush_translations()
{
    uint32_t cr3;
    asm volatile("movl %%cr3, %0\n\tmovl %0, %%cr3" : "=r"(cr3) : : "memory");
}

// Page tables for `size` bytes at the window, from conventional memory.
bool make_window(uint32_t size)
{
    // Rounds up to whole tables: 5 MiB needs two, and the block then holds three pages, one of
    // them for alignment.
    uint32_t tables = (size + (WINDOW - 1)) >> TABLE_SHIFT;
    DosResult block = dos_allocate((uint16_t)((tables + 1) * PAGE / PARAGRAPH), nullptr);
    if (block.failed)
        return false;
    window_tables_linear = ((uint32_t)block.value * PARAGRAPH + PAGE - 1) & ~(PAGE - 1);
    uint32_t *directory = at_linear(tables_linear + DIRECTORY);
    for (uint32_t t = 0; t < tables; ++t) {
        uint32_t table = window_tables_linear + t * PAGE;
        uint32_t *entries = at_linear(table);
        for (uint32_t e = 0; e < TABLE_ENTRIES; ++e)
            entries[e] = 0;
        // Entry 0 stays with the first table, which the server filled; the window's tables start
        // at entry 1.
        directory[(WINDOW >> TABLE_SHIFT) + t] = physical_address(table) | PAGE_IN_USE;
    }
    return true;
}

void map_page(uint32_t page, uint32_t physical)
{
    // The window's tables lie one after another, so one index spans them: page 1024 is the first
    // entry of the second table.
    at_linear(window_tables_linear)[page] = physical | PAGE_IN_USE;
}

// Keeps a page's address; false when it starts a run there is no room for.
bool keep_page(uint32_t physical)
{
    PageRun *last = run_count ? &runs[run_count - 1] : nullptr;
    // Only the page directly above the last run extends it: a run of 3 from 0x200000 grows with
    // 0x203000, while any other address starts a new run.
    if (last && physical == last->first + last->count * PAGE) {
        ++last->count;
        return true;
    }
    if (run_count == MAX_RUNS)
        return false;
    runs[run_count++] = {physical, 1};
    return true;
}

}  // namespace

extern "C" bool vcpi_start()
{
    // AL carries the vector asked for, 0x67. A null vector must be ruled out first, because the
    // presence check itself goes through that interrupt.
    RealModeRegisters vector = interrupt_call(DOS_INTERRUPT, DOS_GET_VECTOR | EMS_INTERRUPT);
    bool handler = vector.es != 0 || (uint16_t)vector.ebx != 0;
    if (!handler || !vcpi_ok(interrupt_call(EMS_INTERRUPT, VCPI_PRESENT))) {
        refuse(NO_VCPI, sizeof NO_VCPI - 1);
        return false;
    }
    if (!make_tables()) {
        refuse(NO_ROOM, sizeof NO_ROOM - 1);
        return false;
    }
    // Must come before fill_idt, since stub_for places the IRQ stubs by these bases. If the call
    // fails they keep the values they had.
    RealModeRegisters pic = interrupt_call(EMS_INTERRUPT, VCPI_PIC_VECTORS);
    if (vcpi_ok(pic)) {
        pic_master_base = (uint8_t)pic.ebx;
        pic_slave_base = (uint8_t)pic.ecx;
    }
    fill_idt();
    fill_gdt();
    gdtr = {GDT_ENTRIES * 8 - 1, linear_of(vcpi_gdt)};
    idtr = {IDT_VECTORS * 8 - 1, tables_linear + IDT};
    vcpi_switch_block.cr3 = physical_address(tables_linear + DIRECTORY);
    vcpi_switch_block.gdtr_linear = linear_of(&gdtr);
    vcpi_switch_block.idtr_linear = linear_of(&idtr);
    vcpi_switch_linear = linear_of(&vcpi_switch_block);
    // The GDT, IDT and switch block must be complete by now, as the switch loads them. The code
    // after this line runs in protected mode.
    vcpi_enter_protected_mode();
    active = true;
    return true;
}

bool vcpi_active()
{
    return active;
}

uint32_t vcpi_map_block(uint32_t physical, uint32_t size)
{
    // Zero can stand for failure because the window starts at 4 MiB.
    if (!make_window(size))
        return 0;
    for (uint32_t page = 0; page < size / PAGE; ++page)
        map_page(page, physical + page * PAGE);
    flush_translations();
    return WINDOW;
}

bool vcpi_take_pages(uint32_t limit, uint32_t *linear, uint32_t *size)
{
    uint32_t pages = interrupt_call(EMS_INTERRUPT, VCPI_FREE_PAGES).edx;
    if (pages > limit / PAGE)
        pages = limit / PAGE;
    // The window's tables are made before any page is taken, so a failure here leaves nothing to
    // give back to the server.
    if (pages == 0 || !make_window(pages * PAGE))
        return false;
    uint32_t taken = 0;
    while (taken < pages) {
        RealModeRegisters r = interrupt_call(EMS_INTERRUPT, VCPI_ALLOCATE_PAGE);
        if (!vcpi_ok(r))
            break;
        uint32_t physical = r.edx & ~(PAGE - 1);
        if (!keep_page(physical)) {
            // This page is in no run, so vcpi_release would not find it; it goes back at once, and
            // the pages already mapped are kept.
            interrupt_call(EMS_INTERRUPT, VCPI_FREE_PAGE, 0, 0, physical);
            break;
        }
        map_page(taken++, physical);
    }
    flush_translations();
    *linear = WINDOW;
    *size = taken * PAGE;
    // The server may run out early, so the size covers just the pages mapped: 300 taken of 512
    // wanted gives 1,228,800 bytes and still succeeds.
    return taken > 0;
}

extern "C" void vcpi_release()
{
    for (int i = 0; i < run_count; ++i)
        for (uint32_t page = 0; page < runs[i].count; ++page)
            interrupt_call(EMS_INTERRUPT, VCPI_FREE_PAGE, 0, 0, runs[i].first + page * PAGE);
    // With no runs left, a second call does nothing, so no page is freed twice.
    run_count = 0;
}
