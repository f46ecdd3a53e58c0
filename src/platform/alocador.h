#pragma once
// How the C library's allocator gives freed memory back to the system.
namespace arbenta::plataforma {

// Blocks of 2 MB and more go back to the system as soon as they are freed. The GNU C library
// otherwise raises that bound to the largest block freed so far (up to 32 MB), and each worker's
// arena then keeps, freed, what it held at its fullest: with the work of a large spreadsheet
// spread over the workers the process held some 12 MB more at its peak. (A lower bound saves a
// little more there, but the blocks of a few hundred KB that many small spreadsheets take and
// give back would then each be a call to the system, and those are slower.) Elsewhere nothing
// changes. Called once at the start, before any worker runs.
void configurar_alocador();

}  // namespace arbenta::plataforma
