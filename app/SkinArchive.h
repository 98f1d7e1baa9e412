// ZROCR's skin archive ("RES" 110 of the program) handed to the toolkit.
#pragma once

// Handed once at start-up; the service client's windows come from its own build
// of the toolkit, so nothing replaces it. False when the program carries no
// skin archive or one whose main layout cannot be read.
bool UseZrocrSkinArchive();
