// ZROCR's skin archive ("RES" 110 of the program) handed to the toolkit.
#pragma once

// The service client hands the toolkit its own archive whenever it builds a
// window, and the toolkit keeps one archive for the whole process: ZROCR hands
// its own back before it builds one of its windows. False when the program
// carries no skin archive.
bool UseZrocrSkinArchive();
