#pragma once

// Makes the forms of the agreements reachable by their class names, so the
// main window opens them without their headers. Called once at start.
void registerAgreementForms();
