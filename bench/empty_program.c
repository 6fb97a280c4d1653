/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The cost of starting any process at all, for the start-up bench. */
int main(void)
{
    return 0;
}
