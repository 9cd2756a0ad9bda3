// SPDX-License-Identifier: MIT
// Fine: nothing.
